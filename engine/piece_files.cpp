#include "engine/piece_files.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

namespace vevidav {
namespace {

#ifdef _WIN32
#define VEVIDAV_NATIVE(text) L##text
#else
#define VEVIDAV_NATIVE(text) text
#endif

constexpr NativePath::value_type kTemporaryPrefix[] = VEVIDAV_NATIVE("~vevidav-");
constexpr NativePath::value_type kTemporarySuffix[] = VEVIDAV_NATIVE(".tmp");

NativePath::string_type NumberText(std::uint64_t n) {
#ifdef _WIN32
  return std::to_wstring(n);
#else
  return std::to_string(n);
#endif
}

constexpr char kNotCompleted[] =
    "not put in place: the split did not complete, the file is unchanged";

// A line that moves to the next piece is copied over in pieces of this size.
constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

}  // namespace

const NativePath::string_type& DefaultStem() {
  static const NativePath::string_type stem = NativePath(u8"实时库存").native();
  return stem;
}

NativePath PiecePath(const NativePath& dir, const NativePath::string_type& stem,
                     std::int64_t number) {
  NativePath::string_type name = stem.empty() ? DefaultStem() : stem;
  name += NumberText(static_cast<std::uint64_t>(number));
  name += VEVIDAV_NATIVE(".txt");
  return dir / name;
}

bool IsTemporaryName(const NativePath& name) {
  const NativePath::string_type& text = name.native();
  const NativePath::string_type prefix(kTemporaryPrefix), suffix(kTemporarySuffix);
  return text.size() > prefix.size() + suffix.size() && text.starts_with(prefix) &&
         text.ends_with(suffix);
}

void RemoveTemporaries(const NativePath& dir) {
  std::error_code error;
  std::filesystem::directory_iterator entries(dir.empty() ? NativePath(".") : dir, error);
  // A folder that cannot be listed cannot hold any we could find either.
  for (auto end = std::filesystem::directory_iterator(); !error && entries != end;
       entries.increment(error)) {
    if (IsTemporaryName(entries->path().filename())) RemoveFile(entries->path());
  }
}

PieceFiles::PieceFiles(const NativePath& dir, const NativePath::string_type& stem,
                       const InputFile& input, std::function<void(const PieceInfo&)> on_piece)
    : dir_(dir), stem_(stem), input_(input), on_piece_(std::move(on_piece)) {}

PieceFiles::~PieceFiles() { DropUnfinished(false); }

void PieceFiles::Write(const char* data, std::size_t size) {
  if (!open_.started) Start();
  if (open_.failed || size == 0) return;
  std::string reason;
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
  std::string reason;
  const std::uint64_t keep = ending_.bytes - std::min(ending_.bytes, moved_ + dropped_);
  if (!ending_.failed && !open_.failed) {
    // The line is read back from the piece it was first written to: no line is ever held whole
    // in memory, whatever the byte limit.
    std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
    for (std::uint64_t at = ending_.bytes - moved_; at < ending_.bytes && !open_.failed;) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, ending_.bytes - at));
      if (!ending_.file.ReadAt(at, chunk.get(), size, &reason)) {
        Fail(&open_, "its first line could not be read back from " +
                         std::string(TextFromPath(ending_.path).view()) + ": " + reason);
        break;
      }
      Write(chunk.get(), size);
      at += size;
    }
  } else if (!open_.failed) {
    Fail(&open_, "its first line was lost with the piece before it");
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

// The piece's name is created new when it is free; an existing file is replaced whole at the end
// of the piece, and the input itself only at the end of the split.
void PieceFiles::Start() {
  open_.started = true;
  open_.path = PiecePath(dir_, stem_, number_);
  last_number_ = number_;
  std::string reason;
  switch (open_.file.CreateNew(open_.path, false, &reason)) {
    case OutputFile::Created::kCreated:
      open_.created = true;
      return;
    case OutputFile::Created::kFailed:
      Fail(&open_, std::move(reason));
      return;
    case OutputFile::Created::kExists:
      break;
  }
  ExistingFile existing = InspectExisting(open_.path, &input_);
  if (existing.kind == ExistingFile::Kind::kRefused) {
    Fail(&open_, std::move(existing.refusal));
    return;
  }
  open_.takes_input_name = existing.is_input;
  // Nothing tells whether a stream is an existing piece being read (cat 实时库存1.txt | …): every
  // piece it would replace waits for the end of the split, as the input's own does.
  open_.waits = existing.is_input || input_.Identity() == nullptr;
  open_.attributes = existing.attributes;
  if (!NewTemporary(&open_, &reason)) Fail(&open_, std::move(reason));
}

bool PieceFiles::NewTemporary(Open* piece, std::string* reason) {
  // Unique within this split; one left by another, killed split is passed over.
  if (temporary_count_ == 0) {
    temporary_count_ =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) %
        1000000007u;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    NativePath::string_type name = kTemporaryPrefix;
    name += NumberText(temporary_count_++);
    name += kTemporarySuffix;
    NativePath temp = dir_ / name;
    switch (piece->file.CreateNew(temp, true, reason)) {
      case OutputFile::Created::kCreated:
        piece->temp = std::move(temp);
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
  std::string reason;
  // The piece that takes the input's name replaces the user's file: it must be on the disk first.
  if ((piece->waits && !piece->file.Sync(&reason)) || !piece->file.Close(&reason)) {
    Fail(piece, std::move(reason));
    return;
  }
  if (piece->waits) {
    waiting_.push_back({piece->path, piece->temp, piece->takes_input_name, piece->attributes,
                        piece->lines, piece->bytes});
    piece->temp.clear();
    return;
  }
  if (!piece->temp.empty()) {
    if (!ReplaceWhole(piece->temp, piece->path, piece->attributes, &reason)) {
      Fail(piece, std::move(reason));
      return;
    }
    piece->temp.clear();
  }
  piece->created = false;
  ++written_;
  if (on_piece_) on_piece_({piece->path, piece->lines, piece->bytes});
}

// A piece cut short is removed: a piece file is the old one or the whole new one.
void PieceFiles::Fail(Open* piece, std::string reason) {
  if (piece->failed) return;
  piece->failed = true;
  Drop(piece);
  Fail(piece->path, std::move(reason));
}

void PieceFiles::Fail(const NativePath& path, std::string reason) {
  ++failed_;
  if (first_failures_.size() < kMaxListedFailures)
    first_failures_.push_back({path, std::move(reason)});
}

void PieceFiles::Drop(Open* piece) {
  std::string ignored;
  piece->file.Close(&ignored);
  if (!piece->temp.empty()) RemoveFile(piece->temp);
  // Created under its own name: the name was free, and is again.
  if (piece->created) RemoveFile(piece->path);
  piece->temp.clear();
  piece->created = false;
}

void PieceFiles::DropUnfinished(bool count_them) {
  Drop(&ending_);
  Drop(&open_);
  for (const Waiting& piece : waiting_) {
    RemoveFile(piece.temp);
    if (count_them) Fail(piece.path, kNotCompleted);
  }
  waiting_.clear();
}

void PieceFiles::End(bool complete, bool keep_originals) {
  if (!complete) {
    DropUnfinished(true);
    return;
  }
  for (const Waiting& piece : waiting_) PutInPlace(piece, keep_originals && piece.is_input);
  waiting_.clear();
}

void PieceFiles::PutInPlace(const Waiting& piece, bool keep_original) {
  std::string reason;
  NativePath kept;
  bool renamed = false;  // the original went to `kept` rather than gaining that name as well
  if (keep_original) {
    // A second name first, so that the original is under the piece's name until the piece
    // replaces it in one step. Where the file system has no second names, it is renamed.
    for (int attempt = 0; attempt < 1000 && kept.empty(); ++attempt) {
      NativePath candidate = piece.path;
      if (attempt != 0) {
        candidate += ".";
        candidate += NumberText(static_cast<std::uint64_t>(attempt));
      }
      candidate += ".bak";
      bool exists = false;
      if (LinkFile(piece.path, candidate, &exists, &reason)) {
        kept = std::move(candidate);
      } else if (!exists) {
        if (!RenameFile(piece.path, candidate, &reason)) {
          RemoveFile(piece.temp);
          Fail(piece.path, "the original could not be kept as " +
                               std::string(TextFromPath(candidate.filename()).view()) + ": " +
                               reason);
          return;
        }
        kept = std::move(candidate);
        renamed = true;
      }
    }
    if (kept.empty()) {
      RemoveFile(piece.temp);
      Fail(piece.path, "no free name to keep the original under");
      return;
    }
  }
  if (!ReplaceWhole(piece.temp, piece.path, piece.attributes, &reason)) {
    RemoveFile(piece.temp);
    std::string back_reason;
    if (renamed && !RenameFile(kept, piece.path, &back_reason)) {
      // The user must know where the original is now.
      kept_.push_back({piece.path, kept});
      Fail(piece.path, reason + "; the original could not be renamed back from " +
                           std::string(TextFromPath(kept.filename()).view()) + ": " + back_reason);
      return;
    }
    if (!renamed && !kept.empty()) RemoveFile(kept);
    Fail(piece.path, std::move(reason));
    return;
  }
  if (!kept.empty()) kept_.push_back({piece.path, kept});
  ++written_;
  if (on_piece_) on_piece_({piece.path, piece.lines, piece.bytes});
}

}  // namespace vevidav
