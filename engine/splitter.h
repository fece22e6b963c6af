#pragma once
// The split: reads a file's text (its bytes up to the first zero byte) in blocks, cuts it into
// pieces (engine/piece_cutter.h) written by a second thread into their files
// (engine/piece_files.h), and says what the user must know besides. Memory stays fixed whatever
// the input and the options.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/journal.h"
#include "engine/names.h"
#include "engine/piece_cutter.h"
#include "engine/piece_files.h"

namespace vevidav {

inline constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

struct SplitOptions : CutRules {
  NativePath::string_type stem;  // the pieces are <stem><k>.txt; empty: 实时库存
  std::size_t block_size = kDefaultBlockSize;
  // Called after every block with the bytes taken so far and the input's size at opening.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Called after each piece is written in full (on the thread that writes the pieces).
  std::function<void(const PieceInfo&)> on_piece;
  // Set from anywhere (Ctrl+C): the split stops after the block it is at, as after a failure.
  const std::atomic<bool>* cancel = nullptr;
};

// Where the splitter's blocks come from. The product reads the input file; tests give a source
// that fails part-way or ends early, which no file on the test machines does.
class BlockSource {
 public:
  // As InputFile::Read: bytes read into buffer, 0 at the end, -1 on failure with the reason.
  virtual std::int64_t Read(char* buffer, std::size_t size, std::string* reason) = 0;

 protected:
  ~BlockSource() = default;
};

// What the user must know for "done" to stay true. The pieces are the same with or without them.
struct SplitNotes {
  // Pieces of an earlier run right after the last number this split reached: the unbroken run
  // stale_first..stale_last, both 0 when there is none.
  std::int64_t stale_first = 0;
  std::int64_t stale_last = 0;
  // The text ended at a zero byte: its place in the input (counted from 1 where reading began, 0
  // when there is none), and the bytes from there to the end of a file, which were not split.
  // A stream is not read past it: `rest_unread` instead.
  std::uint64_t zero_byte_at = 0;
  std::uint64_t unsplit_bytes = 0;
  // The text holds a CR or an LF but not one CR LF pair: it was all one line.
  bool no_crlf = false;
  // CR LF pairs whose CR the pair rule took as a character's second byte: no line ends.
  std::int64_t rejected_crlf = 0;
  bool rest_unread = false;  // with zero_byte_at: a stream, not read past it

  bool Any() const { return stale_first > 0 || zero_byte_at > 0 || no_crlf || rejected_crlf > 0; }
};

// A split is whole or not at all: when it does not succeed, the folder is as it was (but for
// `commit_stopped`), whatever stopped it.
struct SplitResult {
  // What the split found of an earlier one that had been stopped, and finished or undid first.
  Recovered recovered = Recovered::kNothing;
  // That earlier split had recorded its commit, which cannot be carried out (why): nothing done.
  std::string recovery_failure;
  bool folder_busy = false;  // another split was writing into the folder: nothing was done
  // No lock could be had on the folder (`input_error` says why): nothing was done.
  bool folder_unlockable = false;
  // A name the split needs is too long for the file system: nothing was written.
  NativePath name_too_long;
  // The pieces' names would be Windows devices (COM1.txt): nothing was written.
  NativePath device_name;
  bool input_read = true;      // false: the input could not be opened or a read failed
  bool input_changed = false;  // the failed read: the input ended before its size at opening
  std::string input_error;
  bool header_too_long = false;  // longer than kMaxHeaderBytes: nothing was written
  bool cancelled = false;
  std::string failure;  // the split itself failed (no memory, a file that cannot be replaced): why
  // Every piece was written and the commit recorded, but putting them in place stopped (why):
  // the next split into the folder finishes it.
  std::string commit_stopped;
  std::int64_t pieces_written = 0;  // in place; 0 unless the split succeeded
  std::int64_t pieces_failed = 0;   // pieces that could not be written: the split was undone
  std::vector<PieceFailure> first_failures;  // the first kMaxListedFailures of them
  std::int64_t last_number = 0;              // the last piece number this split wrote or tried to
  std::vector<KeptOriginal> kept_originals;
  SplitNotes notes;                        // only when the input was read to the end of its text
  std::int64_t oversized_lines = 0;        // lines that did not fit max_piece_bytes alone
  std::int64_t first_oversized_piece = 0;  // the number of the first piece holding one

  bool Succeeded() const {
    return recovery_failure.empty() && !folder_busy && !folder_unlockable &&
           name_too_long.empty() && device_name.empty() && input_read && !header_too_long &&
           !cancelled && failure.empty() && commit_stopped.empty() && pieces_failed == 0;
  }
};

SplitResult SplitFile(const NativePath& input, const NativePath& out_dir,
                      const SplitOptions& options);
// An input already open (standard input, say), streamed the same way and closed at the end.
SplitResult SplitStream(InputFile& input, const NativePath& out_dir, const SplitOptions& options);
// As SplitStream, with `input`'s blocks read through `source`.
SplitResult SplitStream(InputFile& input, BlockSource& source, const NativePath& out_dir,
                        const SplitOptions& options);

// The window at its start: finishes or undoes what a stopped split left in `dir`, unless another
// split is writing there now.
struct FolderRecovery {
  Recovered recovered = Recovered::kNothing;
  std::string failure;  // it could not be finished (or the folder not locked): why
};
FolderRecovery RecoverSplitFolder(const NativePath& dir);

}  // namespace vevidav
