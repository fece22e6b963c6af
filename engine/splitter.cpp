#include "engine/splitter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "engine/memory.h"
#include "engine/writer_thread.h"

namespace vevidav {
namespace {

// Reads an InputFile as it is.
class FileBlocks : public BlockSource {
 public:
  explicit FileBlocks(InputFile& input) : input_(input) {}
  std::int64_t Read(char* buffer, std::size_t size, std::string* reason) override {
    return input_.Read(buffer, size, reason);
  }

 private:
  InputFile& input_;
};

constexpr char kInputChanged[] = "the file changed while it was being read";

struct FreeBlock {
  void operator()(char* block) const noexcept { FreeResult(block); }
};

// Pieces of an earlier run that this one did not reach: the unbroken run of piece names after
// `last` that exist in `dir`.
void FindStalePieces(const NativePath& dir, const NativePath::string_type& stem, std::int64_t last,
                     SplitNotes* notes) {
  std::int64_t number = last;
  for (;;) {
    std::error_code error;
    if (!std::filesystem::exists(
            std::filesystem::symlink_status(PiecePath(dir, stem, number + 1), error)))
      break;
    ++number;
  }
  if (number > last) {
    notes->stale_first = last + 1;
    notes->stale_last = number;
  }
}

// Every name the split may need, checked before anything is written: the pieces' (the longest
// number a file of this size can reach; a stream's is not known, so a generous one), the .bak
// that keeps an input which is itself a piece, and the temporary files'.
NativePath FirstNameTooLong(const NativePath& dir, const NativePath::string_type& stem,
                            const InputFile& input) {
  const std::size_t digits =
      input.Size() > 0 ? std::to_string(input.Size()).size() : std::size_t{12};
  NativePath longest = PiecePath(dir, stem, 0);
  NativePath::string_type name = longest.filename().native();
  name.replace(name.size() - 5, 1, digits, static_cast<NativePath::value_type>('9'));
  longest.replace_filename(name);
  NativePath bak = longest;
  bak += ".bak";
  NativePath temporary = dir / "~vevidav-18446744073709551615.tmp";
  for (const NativePath* path : {&longest, &bak, &temporary}) {
    if (NameTooLong(*path)) return *path;
  }
  return {};
}

// Room in front of each block for the bytes carried from the block before.
constexpr std::size_t kFront = 64;
// One block being read, one being written, one in between: neither side waits for the other as
// long as both keep pace.
constexpr std::size_t kBlocks = 3;

// The split proper, with the folder locked and the names checked.
void Split(InputFile& input, BlockSource& source, const NativePath& out_dir,
           const SplitOptions& options, SplitResult* result) {
  const std::size_t block_size = std::max<std::size_t>(options.block_size, 1);
  const std::size_t stride = kFront + block_size;
  std::unique_ptr<char, FreeBlock> blocks(
      static_cast<char*>(TryAllocateResult(BytesFor(kBlocks, stride))));
  if (!blocks) {
    result->failure = "not enough memory for the read blocks (" +
                      std::to_string(BytesFor(kBlocks, stride)) + " bytes)";
    return;
  }
  std::uint64_t last_job[kBlocks] = {};  // the last write job pointing into each block

  PieceFiles files(out_dir, options.stem, input, options.on_piece);
  std::uint64_t done = 0;
  std::uint64_t zero_at = 0;
  std::string failure;
  {
    WriterThread writes(&files);
    PieceCutter cutter(options, &writes);
    const char* carry = nullptr;  // the bytes the last block left for this one
    std::size_t carried = 0;
    for (std::uint64_t block_number = 0;; ++block_number) {
      const std::size_t slot = block_number % kBlocks;
      char* const block = blocks.get() + slot * stride + kFront;
      if (!writes.WaitFor(last_job[slot])) break;
      if (options.cancel && options.cancel->load()) {
        result->cancelled = true;
        break;
      }
      if (carried > 0) std::memmove(block - carried, carry, carried);
      std::string reason;
      const std::int64_t got = source.Read(block, block_size, &reason);
      if (got < 0) {
        result->input_read = false;
        result->input_error = std::move(reason);
        break;
      }
      // A regular file that ends before its size at opening was cut short by another program:
      // its last line would be split as if it were whole.
      if (got == 0 && done < input.Size()) {
        result->input_read = false;
        result->input_changed = true;
        result->input_error = kInputChanged;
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
        zero_at = block_start + size + 1;
      }
      const char* data = block - carried;
      size += carried;
      carried = cutter.TakeBlock(data, size, text_ends);
      carry = data + size - carried;
      last_job[slot] = writes.Flush();
      if (cutter.HeaderTooLong()) {
        result->header_too_long = true;
        break;
      }
      if (got == 0) break;
      if (options.progress) options.progress(done, input.Size());
      if (text_ends) break;
    }
    const bool read_whole_text =
        result->input_read && !result->cancelled && !result->header_too_long;
    if (read_whole_text) cutter.EndText();
    writes.Close(&failure);
    if (read_whole_text && failure.empty()) {
      SplitNotes& notes = result->notes;
      if (zero_at > 0) {
        notes.zero_byte_at = zero_at;
        // A file's size tells what was not split; a stream is not read on only to count it.
        if (input.Size() >= done) {
          notes.unsplit_bytes = input.Size() - zero_at + 1;
        } else {
          notes.rest_unread = true;
        }
      }
      notes.rejected_crlf = cutter.RejectedPairs();
      notes.no_crlf = cutter.NoCrLf();
      result->oversized_lines = cutter.oversized_lines();
      result->first_oversized_piece = cutter.first_oversized_piece();
    }
  }
  input.Close();
  result->failure = std::move(failure);
  const bool complete = result->input_read && !result->cancelled && !result->header_too_long &&
                        result->failure.empty() && files.failed() == 0;
  files.End(complete, result->notes.unsplit_bytes > 0 || result->notes.rest_unread);
  result->pieces_written = files.written();
  result->pieces_failed = files.failed();
  result->first_failures = files.first_failures();
  result->last_number = files.last_number();
  result->kept_originals = files.kept_originals();
  if (complete) FindStalePieces(out_dir, options.stem, result->last_number, &result->notes);
}

// Locks the folder, clears what a killed split left, checks the names, then splits.
template <class OpenInput>
SplitResult LockedSplit(const NativePath& out_dir, const SplitOptions& options,
                        OpenInput open_input) {
  SplitResult result;
  try {
    FolderLock lock;
    switch (lock.Lock(out_dir, &result.input_error)) {
      case FolderLock::Outcome::kHeld:
        break;
      case FolderLock::Outcome::kBusy:
        result.folder_busy = true;
        return result;
      case FolderLock::Outcome::kUnavailable:
        result.folder_unlockable = true;
        return result;
    }
    RemoveTemporaries(out_dir);
    InputFile* input = open_input(&result);
    if (input == nullptr) return result;
    result.name_too_long = FirstNameTooLong(out_dir, options.stem, *input);
    if (!result.name_too_long.empty()) {
      input->Close();
      return result;
    }
    Split(*input, *open_input.source, out_dir, options, &result);
  } catch (const std::bad_alloc&) {
    result.failure = "not enough memory";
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

SplitResult SplitFile(const NativePath& input_path, const NativePath& out_dir,
                      const SplitOptions& options) {
  InputFile input;
  FileBlocks blocks(input);
  struct Opened {
    const NativePath* path;
    InputFile* input;
    BlockSource* source;
    InputFile* operator()(SplitResult* result) const {
      if (input->Open(*path, &result->input_error)) return input;
      result->input_read = false;
      return nullptr;
    }
  };
  return LockedSplit(out_dir, options, Opened{&input_path, &input, &blocks});
}

}  // namespace vevidav
