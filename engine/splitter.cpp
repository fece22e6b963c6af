#include "engine/splitter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "engine/memory.h"
#include "engine/piece_commands.h"
#include "engine/writer_thread.h"

namespace vevidav {
namespace {

// Reads an InputFile as it is.
class FileBlocks : public BlockSource {
 public:
  explicit FileBlocks(InputFile& input) : input_(input) {}
  std::int64_t Read(char* buffer, std::size_t size, Reason* reason) override {
    return input_.Read(buffer, size, reason);
  }

 private:
  InputFile& input_;
};

struct FreeBlock {
  void operator()(char* block) const noexcept { FreeResult(block); }
};

// Pieces of an earlier run that this one did not reach: the unbroken run of piece names after
// `last` that exist in `dir`. It stops before the input's own name: the note advises deleting
// them, and the input may hold bytes that are in no piece.
void FindStalePieces(const NativePath& dir, const PieceNaming& naming, std::int64_t last,
                     const FileIdentity* input, std::vector<Note>* notes) {
  std::int64_t number = last;
  for (const std::int64_t most = MostPieces(naming); number < most;) {
    ExistingFile existing = InspectExisting(PiecePath(dir, naming, number + 1), input);
    if (existing.kind == ExistingFile::Kind::kNone || existing.is_input) break;
    ++number;
  }
  if (number > last) {
    notes->insert(notes->begin(), {Note::Kind::kStalePieces, static_cast<std::uint64_t>(last + 1),
                                   static_cast<std::uint64_t>(number)});
  }
}

// Room in front of each block for the bytes carried from the block before.
constexpr std::size_t kFront = 64;
// One block being read, one being written, one in between: neither side waits for the other as
// long as both keep pace.
constexpr std::size_t kBlocks = 3;

// What reading and cutting the text found, for what follows.
struct CutEnd {
  bool writes_failed = false;  // the sink failed: `failure` says how
  Reason failure;
  std::uint64_t zero_at = 0;  // the text ended at a zero byte: just past it, counted from 1
  std::uint64_t oversized_lines = 0;
  std::uint64_t first_oversized_piece = 0;
};

// Reads the text block by block and cuts it into `sink`'s pieces, the sink run on a thread of
// its own; `sink_failed` says when reading on is of no use. The notes about the text go into
// `result` when the whole of it was read and cut.
void ReadAndCut(InputFile& input, BlockSource& source, const SplitOptions& options, PieceSink* sink,
                const std::function<bool()>& sink_failed, SplitResult* result, CutEnd* cut) {
  const std::size_t block_size = std::max<std::size_t>(options.block_size, 1);
  const std::size_t stride = kFront + block_size;
  std::unique_ptr<char, FreeBlock> blocks(
      static_cast<char*>(TryAllocateResult(BytesFor(kBlocks, stride))));
  if (!blocks) {
    result->End(Ending::kFailed, {Reason::Kind::kNoMemory, 0, {}});
    return;
  }
  std::uint64_t last_job[kBlocks] = {};  // the last write job pointing into each block
  std::uint64_t done = 0;
  WriterThread writes(sink);
  CutRules rules = options;
  rules.text_size = input.Size();
  PieceCutter cutter(rules, &writes);
  const char* carry = nullptr;  // the bytes the last block left for this one
  std::size_t carried = 0;
  for (std::uint64_t block_number = 0;; ++block_number) {
    const std::size_t slot = block_number % kBlocks;
    char* const block = blocks.get() + slot * stride + kFront;
    if (!writes.WaitFor(last_job[slot])) break;
    if (options.cancel && options.cancel->load()) {
      result->End(Ending::kCancelled);
      break;
    }
    if (sink_failed()) break;  // the split will be undone: reading on is of no use
    if (carried > 0) std::memmove(block - carried, carry, carried);
    Reason reason;
    const std::int64_t got = source.Read(block, block_size, &reason);
    if (got < 0) {
      result->End(Ending::kInputUnreadable, std::move(reason));
      break;
    }
    // A regular file that ends before its size at opening was cut short by another program:
    // its last line would be split as if it were whole.
    if (got == 0 && done < input.Size()) {
      result->End(Ending::kInputChanged, {Reason::Kind::kInputChanged, 0, {}});
      break;
    }
    const std::uint64_t block_start = done;
    done += static_cast<std::uint64_t>(got);
    std::size_t size = static_cast<std::size_t>(got);
    bool text_ends = got == 0;
    // The text ends at the first zero byte.
    if (const void* zero = std::memchr(block, 0, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(zero) - block);
      text_ends = true;
      cut->zero_at = block_start + size + 1;
    }
    const char* data = block - carried;
    size += carried;
    carried = cutter.TakeBlock(data, size, text_ends);
    carry = data + size - carried;
    last_job[slot] = writes.Flush();
    if (cutter.HeaderTooLong()) {
      result->End(Ending::kHeaderTooLong);
      break;
    }
    if (got == 0) break;
    if (options.progress) options.progress(done, input.Size());
    if (text_ends) break;
  }
  bool read_whole_text = result->Succeeded();
  // A file written to while it was read (Windows refuses that at opening) is split as no
  // version of it ever was.
  if (read_whole_text && !input.Unchanged()) {
    result->End(Ending::kInputChanged, {Reason::Kind::kInputChanged, 0, {}});
    read_whole_text = false;
  }
  if (read_whole_text) cutter.EndText();
  cut->writes_failed = !writes.Close(&cut->failure);
  if (read_whole_text && !cut->writes_failed) {
    std::vector<Note>& notes = result->notes;
    if (cut->zero_at > 0) {
      // A file's size tells what was not split; a stream is not read on only to count it.
      if (input.Size() >= done) {
        notes.push_back({Note::Kind::kZeroByte, cut->zero_at, input.Size() - cut->zero_at + 1});
      } else {
        notes.push_back({Note::Kind::kZeroByteRestUnread, cut->zero_at, 0});
      }
    }
    if (cutter.NoCrLf()) notes.push_back({Note::Kind::kNoCrLf, 0, 0});
    if (cutter.RejectedPairs() > 0) {
      notes.push_back(
          {Note::Kind::kRejectedCrLf, static_cast<std::uint64_t>(cutter.RejectedPairs()), 0});
    }
    // Every note so far is about the text.
    if (options.strict && !notes.empty()) result->End(Ending::kNotStrictText);
    cut->oversized_lines = static_cast<std::uint64_t>(cutter.oversized_lines());
    cut->first_oversized_piece = static_cast<std::uint64_t>(cutter.first_oversized_piece());
  }
}

// The split proper, with the folder locked and the names checked.
void Split(InputFile& input, BlockSource& source, const NativePath& out_dir,
           const SplitOptions& options, SplitResult* result) {
  // The input's identity outlives its closing: the commit comes after it.
  const FileIdentity identity = input.Identity() ? *input.Identity() : FileIdentity{};
  const FileIdentity* const input_identity = input.Identity() ? &identity : nullptr;
  Journal journal(out_dir);
  {
    Reason reason;
    if (!journal.Begin(&reason)) {
      // A record left over is one of its kind; the system's failures are the record's.
      if (reason.kind == Reason::Kind::kSystem)
        reason = {Reason::Kind::kCannotRecord, reason.code, StagingFolder(out_dir)};
      result->End(Ending::kFailed, std::move(reason));
      return;
    }
  }
  PieceFiles files(out_dir, options, input_identity, &journal, options.on_piece);
  CutEnd cut;
  ReadAndCut(
      input, source, options, &files, [&files] { return files.failed(); }, result, &cut);
  const std::uint64_t zero_at = cut.zero_at;
  const bool writes_failed = cut.writes_failed;
  Reason failure = std::move(cut.failure);
  const std::uint64_t oversized_lines = cut.oversized_lines;
  const std::uint64_t first_oversized_piece = cut.first_oversized_piece;
  const bool partly_read = input.PartlyRead();
  input.Close();
  files.Close();
  if (writes_failed) result->End(Ending::kFailed, std::move(failure));
  result->pieces_failed = files.failed_count();
  result->first_failures = files.first_failures();
  result->last_number = files.last_number();
  if (files.out_of_names()) result->End(Ending::kTooManyPieces);
  if (files.failed()) result->End(Ending::kPiecesFailed);
  if (!result->Succeeded()) {
    journal.Undo();
    return;
  }
  // Bytes of the input that are in no piece stay under a name the user is told: the input's own
  // original when a piece takes its name, and from a stream, which gives no identity, every
  // file a piece replaces.
  KeepOriginals keep = KeepOriginals::kNone;
  if (input_identity == nullptr && zero_at > 0) {
    keep = KeepOriginals::kAll;
  } else if (zero_at > 0 || partly_read) {
    keep = KeepOriginals::kInput;
  }
  Reason reason;
  // Every piece on the disk before the commit is recorded (Windows flushed each staged piece).
  if (!SyncFileSystem(out_dir.empty() ? NativePath(".") : out_dir, &reason)) {
    result->End(Ending::kFailed, {Reason::Kind::kCannotFlush, reason.code, {}});
    journal.Undo();
    return;
  }
  switch (journal.Commit(keep, &result->kept_originals, &reason)) {
    case Journal::Committed::kDone:
      break;
    case Journal::Committed::kRefused:
      result->End(Ending::kFailed, std::move(reason));
      journal.Undo();
      return;
    case Journal::Committed::kStopped:
      result->End(Ending::kCommitStopped, std::move(reason));
      return;
  }
  result->pieces_written = files.completed();
  // A split that wrote nothing right after finishing a stopped one (the way to finish it without
  // the window) finds that split's pieces: they are no earlier run's to delete.
  if (result->pieces_written > 0 || result->recovered != Recovered::kFinished)
    FindStalePieces(out_dir, options, result->last_number, input_identity, &result->notes);
  // The notes in the order they are told: what the pieces hold first, then what the folder and
  // the text do.
  if (oversized_lines > 0) {
    result->notes.insert(result->notes.begin(),
                         {Note::Kind::kOversizedLines, oversized_lines, first_oversized_piece});
  }
}

// Each piece handed to a command instead of written. Nothing in the folder is ours to change:
// no lock, no record, no staging; a command's work cannot be taken back, so the split stops at
// the first command that fails and says which.
void SplitThroughCommands(InputFile& input, BlockSource& source, const NativePath& out_dir,
                          const SplitOptions& options, SplitResult* result) {
  if (options.max_piece_bytes > 0) {
    // Under a byte limit a piece's last line may move on after it was written: no pipe can
    // give it back.
    result->End(Ending::kFailed, {Reason::Kind::kUnknown, 0, {}});
    return;
  }
  PieceCommands commands(out_dir, options, options.filter, options.on_piece);
  CutEnd cut;
  ReadAndCut(
      input, source, options, &commands, [&commands] { return commands.failed(); }, result, &cut);
  input.Close();
  commands.Abandon();
  result->pieces_handed = commands.completed();
  result->last_number = commands.last_number();
  if (commands.out_of_names()) result->End(Ending::kTooManyPieces);
  if (commands.failed()) {
    result->path = commands.failure().path;
    result->End(Ending::kCommandFailed, commands.failure().reason);
  }
  if (cut.writes_failed) result->End(Ending::kFailed, std::move(cut.failure));
  if (result->Succeeded()) {
    result->pieces_written = commands.completed();
    if (cut.oversized_lines > 0) {
      result->notes.insert(result->notes.begin(), {Note::Kind::kOversizedLines, cut.oversized_lines,
                                                   cut.first_oversized_piece});
    }
  }
}

FolderLock::Outcome LockFolder(const NativePath& out_dir, FolderLock* lock, Reason* reason) {
  if (!MakeHiddenFolder(StagingFolder(out_dir), reason)) return FolderLock::Outcome::kUnavailable;
  return lock->Lock(LockPath(out_dir), reason);
}

// Shares of a size that nothing tells: a pipe is not read ahead to learn it.
bool RefusedForChunks(InputFile* input, const SplitOptions& options, SplitResult* result) {
  if (options.chunks == 0 || input->Identity() != nullptr) return false;
  input->Close();
  result->End(Ending::kSizeUnknown);
  return true;
}

// Locks the folder, clears what a killed split left, checks the names, then splits.
template <class OpenInput>
SplitResult LockedSplit(const NativePath& out_dir, const SplitOptions& options,
                        OpenInput open_input) {
  SplitResult result;
  try {
    if (!options.filter.empty()) {
      InputFile* input = open_input(&result);
      if (input != nullptr && !RefusedForChunks(input, options, &result))
        SplitThroughCommands(*input, *open_input.source, out_dir, options, &result);
      return result;
    }
    FolderLock lock;
    Reason reason;
    switch (LockFolder(out_dir, &lock, &reason)) {
      case FolderLock::Outcome::kHeld:
        break;
      case FolderLock::Outcome::kBusy:
        result.End(Ending::kFolderBusy);
        return result;
      case FolderLock::Outcome::kUnavailable:
        result.End(Ending::kFolderUnlockable, std::move(reason));
        return result;
    }
    // An earlier split that was stopped is finished or undone before anything else.
    if (!RecoverFolder(out_dir, &result.recovered, &result.recovered_kept, &reason)) {
      result.End(Ending::kRecoveryFailed, std::move(reason));
      return result;
    }
    if (NativeString device = FirstDeviceName(options); !device.empty()) {
      result.path = out_dir / device;
      result.End(Ending::kDeviceName);
      return result;
    }
    InputFile* input = open_input(&result);
    if (input == nullptr) return result;
    if (RefusedForChunks(input, options, &result)) return result;
    result.path = FirstNameTooLong(out_dir, options, input->Size());
    if (!result.path.empty()) {
      input->Close();
      result.End(Ending::kNameTooLong);
      return result;
    }
    Split(*input, *open_input.source, out_dir, options, &result);
  } catch (const std::bad_alloc&) {
    result.End(Ending::kFailed, {Reason::Kind::kNoMemory, 0, {}});
  }
  return result;
}

}  // namespace

SplitResult SplitStream(InputFile& input, BlockSource& source, const NativePath& out_dir,
                        const SplitOptions& options) {
  struct Given {
    InputFile* input;
    BlockSource* source;
    InputFile* operator()(SplitResult*) const { return input; }
  };
  return LockedSplit(out_dir, options, Given{&input, &source});
}

SplitResult SplitStream(InputFile& input, const NativePath& out_dir, const SplitOptions& options) {
  FileBlocks source(input);
  return SplitStream(input, source, out_dir, options);
}

FolderRecovery RecoverSplitFolder(const NativePath& dir) {
  FolderRecovery recovery;
  std::error_code error;
  // Nothing to do, and nothing made, in a folder without a record.
  if (!std::filesystem::exists(JournalPath(dir), error)) return recovery;
  FolderLock lock;
  // Busy: the split under way there finishes or undoes it itself.
  if (LockFolder(dir, &lock, &recovery.reason) != FolderLock::Outcome::kHeld) return recovery;
  recovery.failed = !RecoverFolder(dir, &recovery.recovered, &recovery.kept, &recovery.reason);
  return recovery;
}

SplitResult SplitFile(const NativePath& input_path, const NativePath& out_dir,
                      const SplitOptions& options) {
  InputFile input;
  FileBlocks blocks(input);
  struct Opened {
    const NativePath* path;
    InputFile* input;
    BlockSource* source;
    InputFile* operator()(SplitResult* result) const {
      Reason reason;
      if (input->Open(*path, &reason)) return input;
      result->End(Ending::kInputUnreadable, std::move(reason));
      return nullptr;
    }
  };
  return LockedSplit(out_dir, options, Opened{&input_path, &input, &blocks});
}

}  // namespace vevidav
