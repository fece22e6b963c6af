#pragma once
// The split: reads a file's text (its bytes up to the first zero byte) in blocks, cuts it into
// pieces (engine/piece_cutter.h) written by a second thread into their files
// (engine/piece_files.h), and says what the user must know besides. Memory stays fixed whatever
// the input and the options.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/file.h"
#include "engine/journal.h"
#include "engine/names.h"
#include "engine/outcome.h"
#include "engine/piece_cutter.h"
#include "engine/piece_files.h"

namespace vevidav {

inline constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

// The pieces' names are the PieceNaming's: 实时库存1.txt, … unless it says otherwise.
struct SplitOptions : CutRules, PieceNaming {
  std::size_t block_size = kDefaultBlockSize;
  // Called after every block with the bytes taken so far and the input's size at opening.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Called after each piece is written in full (on the thread that writes the pieces).
  std::function<void(const PieceInfo&)> on_piece;
  // Set from anywhere (Ctrl+C): the split stops after the block it is at, as after a failure.
  const std::atomic<bool>* cancel = nullptr;
  // Not empty: each piece goes to the standard input of this command, run by the shell with FILE
  // set to the piece's path, instead of into a file. No byte limit then.
  NativePath::string_type filter;
  // What would be a note about the text (a zero byte, no line end, a line end taken into a
  // character) undoes the split instead: a script wants such a text refused.
  bool strict = false;
};

// Where the splitter's blocks come from. The product reads the input file; tests give a source
// that fails part-way or ends early, which no file on the test machines does.
class BlockSource {
 public:
  // As InputFile::Read: bytes read into buffer, 0 at the end, -1 on failure with the reason.
  virtual std::int64_t Read(char* buffer, std::size_t size, Reason* reason) = 0;

 protected:
  ~BlockSource() = default;
};

// A split is whole or not at all: when it does not succeed, the folder is as it was (but for
// Ending::kCommitStopped), whatever stopped it. How it ended is data (engine/outcome.h).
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
  std::vector<KeptOriginal> kept;  // originals the finished split kept under second names
  bool failed = false;             // it could not be finished: `reason` says why
  Reason reason;
};
FolderRecovery RecoverSplitFolder(const NativePath& dir);

}  // namespace vevidav
