#pragma once
// The piece cutter: the split's rules over a stream of bytes. Blocks of text go in, the pieces'
// bytes and ends come out through a PieceSink. No files and no thread: the split gives it a sink
// that writes files on a thread of its own, the tests one that records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/line_end.h"

namespace vevidav {

inline constexpr std::int64_t kDefaultLinesPerPiece = 3000;
// A header longer than this is refused: it is almost always a file without CR LF line ends.
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{64} * 1024;

// What shapes the pieces.
struct CutRules {
  std::int64_t lines_per_piece = kDefaultLinesPerPiece;  // 0: no line limit (only with a byte one)
  // 0: none. Else as many whole lines as fit, each line counted with its CR LF and the header with
  // its CR LFs; a line that cannot fit alone gets a piece of its own.
  std::uint64_t max_piece_bytes = 0;
  // The first H lines of the text begin every piece, each followed by CR LF; the rest is split as
  // a whole text. A text of H lines or fewer makes no piece.
  std::int64_t header_lines = 0;
  bool pair_rule = true;  // false (utf-8, bytes): every CR LF is a line end
  // Every LF ends a line, a CR before it belonging to the line; the rules above then speak of LF
  // where they say CR LF.
  bool lf_line_ends = false;
  // Every line keeps its own line end, a piece's last one too, and none is added: the pieces
  // joined in order, less the repeated header, are the text byte for byte.
  bool keep_line_ends = false;
  // 0: none. Else about this many pieces of equal bytes, with no line limit: the text after the
  // header is cut into shares of `text_size`, and each piece ends with the line that crosses the
  // end of its share. A line that crosses several ends leaves fewer pieces (never an empty one).
  std::int64_t chunks = 0;
  std::uint64_t text_size = 0;  // for chunks: the input's size, header included
};

// Where the cutter's pieces go, in order. The bytes handed over belong to the caller of
// PieceCutter::TakeBlock: they must stay as they are until the sink is done with them.
class PieceSink {
 public:
  // Appends to the piece being written; the first write after Finish begins the next piece.
  virtual void Write(const char* data, std::size_t size) = 0;
  // The piece being written is complete with `lines` lines, its header's included.
  virtual void Finish(std::int64_t lines) = 0;
  // Under a byte limit a line is written before it is known to fit. When it turns out not to,
  // the piece ends before the last `moved + dropped` bytes written to it (the Finish that follows
  // ends it there), and the last `moved` of them begin the next piece: WriteMoved writes them
  // there, after whatever the next piece got first (its header).
  virtual void MoveTail(std::uint64_t moved, std::uint64_t dropped) = 0;
  virtual void WriteMoved() = 0;

 protected:
  ~PieceSink() = default;
};

class PieceCutter {
 public:
  PieceCutter(const CutRules& rules, PieceSink* sink);

  // Takes the text data[0, size), which continues the stream; `text_ends` when nothing follows
  // it. Gives how many bytes at its end were not taken: the caller puts them in front of the next
  // block. That is a last CR, which begins a line end if the next block starts with LF.
  std::size_t TakeBlock(const char* data, std::size_t size, bool text_ends);

  // After the text's last block. A last line without line end still counts. When it completes
  // its piece, that piece is a full one (no line end after its last line); else the final partial
  // piece gets CR LF after its last line too.
  void EndText();

  // The header grew past kMaxHeaderBytes: nothing was handed to the sink, nothing more is taken.
  bool HeaderTooLong() const { return header_too_long_; }
  // The text held a CR or an LF but not one line end (with LF line ends: a CR but no LF): it was
  // all one line.
  bool NoCrLf() const { return any_cr_or_lf_ && !any_line_end_ && scanner_.RejectedPairs() == 0; }
  std::int64_t RejectedPairs() const { return scanner_.RejectedPairs(); }
  std::int64_t pieces() const { return pieces_; }
  std::int64_t oversized_lines() const { return oversized_lines_; }
  std::int64_t first_oversized_piece() const { return first_oversized_piece_; }

 private:
  void TakeCounted(const char* data, std::size_t size, std::size_t at);
  void TakeUnderByteLimit(const char* data, std::size_t size, std::size_t at);
  void TakeChunks(const char* data, std::size_t size, std::size_t at);
  std::uint64_t ChunkEnd(std::int64_t share) const;
  void TakeLineEnd(std::size_t end, std::size_t* at, std::size_t* written);
  std::uint64_t Bound() const;
  void NoteOversized();
  void EndPiece();
  void Finish();
  void StartPiece();
  void Put(const char* data, std::size_t size);
  void PutTentative(const char* data, std::size_t size);

  const std::int64_t lines_per_piece_;
  const std::uint64_t max_bytes_;
  const std::int64_t header_lines_;
  const std::int64_t chunks_;
  const std::uint64_t text_size_;
  const char* const eol_;       // the line end the rules add: CR LF or LF
  const std::size_t eol_size_;  // and its length
  const std::size_t eol_cut_;   // what a full piece leaves out of its last line end
  const bool keep_line_ends_;
  PieceSink* sink_;
  std::int64_t header_left_;  // header lines still to come
  std::string header_;        // the header lines, each with its CR LF
  bool header_too_long_ = false;
  LineEndScanner scanner_;
  std::uint64_t offset_ = 0;    // where the block being taken begins in the stream
  std::int64_t lines_ = 0;      // line ends in the current piece
  bool open_line_ = false;      // text after the last line end (or the piece's start)
  bool piece_started_ = false;  // the current piece has its header
  // Under a byte limit: the bytes written since the piece's last line end (its CR LF included),
  // which leave the piece if the line they begin does not fit.
  std::uint64_t tentative_ = 0;
  std::int64_t pieces_ = 0;       // pieces ended
  std::uint64_t body_start_ = 0;  // where the current piece's lines begin in the stream
  std::uint64_t last_end_ = 0;    // just past the last line end taken, in the stream
  std::int64_t oversized_lines_ = 0;
  std::int64_t first_oversized_piece_ = 0;
  // For chunks: the share the current piece fills, counted from 1, and where it ends.
  std::int64_t share_ = 0;
  std::uint64_t share_end_ = 0;
  std::uint64_t chunk_origin_ = 0;  // where the text after the header begins
  bool ending_ = false;             // the piece ends at the block's end, unless the text does
  // Looked for only until found.
  bool any_cr_or_lf_ = false;
  bool any_line_end_ = false;
};

}  // namespace vevidav
