#pragma once
// The streaming splitter: cuts a file's text (its bytes up to the first zero byte) into pieces of
// a fixed number of CR LF lines, each written as a slice of the input as soon as it is known.
// Memory stays fixed whatever the input's size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file.h"

namespace vevidav {

inline constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;
inline constexpr std::size_t kMaxListedFailures = 10;

// One finished piece, as --verbose lists it.
struct PieceInfo {
  NativePath path;
  std::int64_t lines = 0;   // lines in the piece, header lines included
  std::uint64_t bytes = 0;  // the piece file's size
};

struct SplitOptions {
  std::int64_t lines_per_piece = 3000;  // at least 1; 0: no line limit (only with max_piece_bytes)
  // 0: none. Else as many whole lines as fit, each line counted with its CR LF and the header with
  // its CR LFs; a line that cannot fit alone gets a piece of its own.
  std::uint64_t max_piece_bytes = 0;
  // The first H lines of the text begin every piece, each followed by CR LF; the rest is split as
  // a whole text. A text of H lines or fewer makes no piece.
  std::int64_t header_lines = 0;
  bool pair_rule = true;         // false (utf-8, bytes): every CR LF is a line end
  NativePath::string_type stem;  // the pieces are <stem><k>.txt; empty: 实时库存
  std::size_t block_size = kDefaultBlockSize;
  // Called after every block with the bytes taken so far and the input's size at opening.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Called after each piece is written in full, in order (on the thread that writes the pieces).
  std::function<void(const PieceInfo&)> on_piece;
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

struct PieceFailure {
  NativePath path;
  std::string reason;
};

// The input was itself a piece of this folder: its old content, renamed aside so that the piece
// could be written, is kept when the split did not complete.
struct KeptOriginal {
  NativePath piece;
  NativePath kept;
};

// What the user must know for "done" to stay true. The pieces are the same with or without them.
struct SplitNotes {
  // Pieces of an earlier run right after the last number this split reached: the unbroken run
  // stale_first..stale_last, both 0 when there is none.
  std::int64_t stale_first = 0;
  std::int64_t stale_last = 0;
  // The text ended at a zero byte: its place in the file (counted from 1, 0 when there is none),
  // and the bytes from there to the end of the file, which were not split.
  std::uint64_t zero_byte_at = 0;
  std::uint64_t unsplit_bytes = 0;
  // The text holds a CR or an LF but not one CR LF pair: it was all one line.
  bool no_crlf = false;
  // CR LF pairs whose CR the pair rule took as a character's second byte: no line ends.
  std::int64_t rejected_crlf = 0;

  bool Any() const { return stale_first > 0 || zero_byte_at > 0 || no_crlf || rejected_crlf > 0; }
};

struct SplitResult {
  bool folder_busy = false;    // another split was writing into the folder: nothing was done
  bool input_read = true;      // false: the input could not be opened or a read failed
  bool input_changed = false;  // the failed read: the input ended before its size at opening
  std::string input_error;
  std::int64_t pieces_written = 0;  // written in full
  std::int64_t pieces_failed = 0;
  std::vector<PieceFailure> first_failures;  // the first kMaxListedFailures of them
  std::int64_t last_number = 0;              // the last piece number this split wrote or tried to
  std::vector<KeptOriginal> kept_originals;
  SplitNotes notes;                        // only when the input was read to the end of its text
  std::int64_t oversized_lines = 0;        // lines that did not fit max_piece_bytes alone
  std::int64_t first_oversized_piece = 0;  // the number of the first piece holding one

  bool Succeeded() const { return !folder_busy && input_read && pieces_failed == 0; }
};

// `dir`/实时库存<k>.txt (the name in the file system's own encoding).
NativePath PiecePath(const NativePath& dir, std::int64_t number);
// `dir`/<stem><k>.txt; an empty stem is 实时库存.
NativePath PiecePath(const NativePath& dir, const NativePath::string_type& stem,
                     std::int64_t number);

SplitResult SplitFile(const NativePath& input, const NativePath& out_dir,
                      const SplitOptions& options);
// An input already open (standard input, say), streamed the same way and closed at the end.
SplitResult SplitStream(InputFile& input, const NativePath& out_dir, const SplitOptions& options);
// As SplitStream, with `input`'s blocks read through `source`.
SplitResult SplitStream(InputFile& input, BlockSource& source, const NativePath& out_dir,
                        const SplitOptions& options);

}  // namespace vevidav
