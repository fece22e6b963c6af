#include "engine/piece_files.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vevidav {
namespace {

// A line that moves to the next piece is copied over in pieces of this size.
constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

// Free names are recorded this many pieces ahead, with one flush of the journal for them all.
constexpr std::int64_t kDeclareAhead = 64;

// Windows finds a name whatever the case of its letters, Latin or not (ä is Ä): so must the
// look-up of what is there, or a user's file in another case would be taken for a free name.
NativeString Folded(NativeString name) {
#ifdef _WIN32
  if (!name.empty()) {
    NativeString upper(name.size(), L'\0');
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(),
                                static_cast<int>(name.size()), upper.data(),
                                static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (n == static_cast<int>(name.size())) return upper;
    for (auto& c : name) {
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
  }
#endif
  return name;
}

}  // namespace

PieceFiles::PieceFiles(const NativePath& dir, const PieceNaming& naming, const FileIdentity* input,
                       Journal* journal, std::function<void(const PieceInfo&)> on_piece)
    : dir_(dir.empty() ? NativePath(".") : dir),
      naming_(naming),
      input_(input),
      journal_(journal),
      on_piece_(std::move(on_piece)) {
  // One read of the folder: a look-up per piece would cost as much as making it (Wine reads the
  // whole folder for each name it does not find).
  std::error_code error;
  std::filesystem::directory_iterator entries(dir_, error);
  for (auto end = std::filesystem::directory_iterator(); !error && entries != end;
       entries.increment(error)) {
    existing_.insert(Folded(entries->path().filename().native()));
  }
}

PieceFiles::~PieceFiles() { Close(); }

void PieceFiles::Close() {
  Reason ignored;
  ending_.file.Close(&ignored);
  open_.file.Close(&ignored);
}

void PieceFiles::Write(const char* data, std::size_t size) {
  if (!open_.started) Start();
  if (open_.failed || size == 0) return;
  Reason reason;
  if (open_.file.Write(data, size, &reason)) {
    open_.bytes += size;
  } else {
    Fail(&open_, std::move(reason));
  }
}

void PieceFiles::Finish(std::int64_t lines) {
  if (!open_.started) Start();
  open_.lines = lines;
  if (moved_ + dropped_ > 0) {
    // Kept open until its last line has been copied to the next piece.
    ending_ = std::move(open_);
  } else {
    Complete(&open_);
  }
  open_ = Open();
  ++number_;
}

void PieceFiles::MoveTail(std::uint64_t moved, std::uint64_t dropped) {
  moved_ = moved;
  dropped_ = dropped;
}

void PieceFiles::WriteMoved() {
  if (!open_.started) Start();
  Reason reason;
  const std::uint64_t keep = ending_.bytes - std::min(ending_.bytes, moved_ + dropped_);
  if (!ending_.failed && !open_.failed) {
    // The line is read back from the piece it was first written to: no line is ever held whole
    // in memory, whatever the byte limit.
    std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
    for (std::uint64_t at = ending_.bytes - moved_; at < ending_.bytes && !open_.failed;) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, ending_.bytes - at));
      if (!ending_.file.ReadAt(at, chunk.get(), size, &reason)) {
        Fail(&open_, {Reason::Kind::kCannotReadBack, reason.code, ending_.path});
        break;
      }
      Write(chunk.get(), size);
      at += size;
    }
  } else if (!open_.failed) {
    Fail(&open_, {Reason::Kind::kLineLost, 0, {}});
  }
  if (!ending_.failed) {
    if (ending_.file.Truncate(keep, &reason)) {
      ending_.bytes = keep;
    } else {
      Fail(&ending_, std::move(reason));
    }
  }
  Complete(&ending_);
  ending_ = Open();
  moved_ = dropped_ = 0;
}

// The free names of the next pieces go into the journal, flushed, before any of them is made:
// after a power cut no file under a piece name is one the journal does not name.
bool PieceFiles::Declare(Reason* reason) {
  const std::int64_t last = std::min(number_ + kDeclareAhead - 1, MostPieces(naming_));
  for (std::int64_t k = number_; k <= last; ++k) {
    NativeString name = PieceName(naming_, k);
    if (!existing_.contains(Folded(name)) && !journal_->WillCreate(name, reason)) return false;
  }
  if (!journal_->Sync(reason)) return false;
  declared_to_ = last;
  return true;
}

// A free name is made new; an existing file is replaced, at the commit, by a staged piece.
void PieceFiles::Start() {
  JournalStep();
  open_.started = true;
  if (number_ > MostPieces(naming_)) {
    // No name is left to give it: the split is refused whole, and undone.
    out_of_names_ = true;
    open_.failed = true;
    failed_count_.fetch_add(1);
    return;
  }
  open_.path = PiecePath(dir_, naming_, number_);
  last_number_ = number_;
  Reason reason;
  if (number_ > declared_to_ && !Declare(&reason)) {
    Fail(&open_, std::move(reason));
    return;
  }
  if (!existing_.contains(Folded(open_.path.filename().native()))) {
    if (!journal_->Making(open_.path.filename().native(), &reason)) {
      Fail(&open_, std::move(reason));
      return;
    }
    switch (open_.file.CreateNew(open_.path, false, &reason)) {
      case OutputFile::Created::kCreated:
        return;
      case OutputFile::Created::kFailed:
        Fail(&open_, std::move(reason));
        return;
      case OutputFile::Created::kExists:
        // Made by another program since the folder was read: not ours to remove.
        if (!journal_->Taken(open_.path.filename().native(), &reason)) {
          Fail(&open_, std::move(reason));
          return;
        }
        break;
    }
  }
  ExistingFile existing = InspectExisting(open_.path, input_);
  if (existing.kind == ExistingFile::Kind::kRefused) {
    Fail(&open_, std::move(existing.refusal));
    return;
  }
  if (!Stage(existing.is_input, &reason)) Fail(&open_, std::move(reason));
}

bool PieceFiles::Stage(bool is_input, Reason* reason) {
  // Recorded before it is made; a number still taken by a file the record does not name (one
  // left by a power cut) is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    NativePath staged;
    if (!journal_->WillStage(open_.path.filename().native(), is_input, &staged, reason))
      return false;
    switch (open_.file.CreateNew(staged, false, reason)) {
      case OutputFile::Created::kCreated:
        open_.staged = true;
        return true;
      case OutputFile::Created::kFailed:
        return false;
      case OutputFile::Created::kExists:
        break;
    }
  }
  return false;
}

void PieceFiles::Complete(Open* piece) {
  if (!piece->started || piece->failed) return;
  Reason reason;
#ifdef _WIN32
  // A staged piece replaces a file of the user's: on the disk before the commit. (POSIX flushes
  // the whole file system once, before the commit.)
  if (piece->staged && !piece->file.Sync(&reason)) {
    Fail(piece, std::move(reason));
    return;
  }
#endif
  if (!piece->file.Close(&reason)) {
    Fail(piece, std::move(reason));
    return;
  }
  ++completed_;
  if (on_piece_) on_piece_({piece->path, piece->lines, piece->bytes});
}

// The split will be undone: the journal names everything to take back.
void PieceFiles::Fail(Open* piece, Reason reason) {
  if (piece->failed) return;
  piece->failed = true;
  Reason ignored;
  piece->file.Close(&ignored);
  if (first_failures_.size() < kMaxListedFailures)
    first_failures_.push_back({piece->path, std::move(reason)});
  failed_count_.fetch_add(1);
}

}  // namespace vevidav
