#include "engine/piece_cutter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vevidav {
namespace {

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();
constexpr char kCrLf[] = "\r\n";
constexpr char kLf[] = "\n";

std::int64_t LinesPerPiece(const CutRules& rules) {
  if (rules.chunks > 0) return kNoLimit;
  if (rules.lines_per_piece > 0) return rules.lines_per_piece;
  return rules.max_piece_bytes > 0 ? kNoLimit : 1;
}

}  // namespace

PieceCutter::PieceCutter(const CutRules& rules, PieceSink* sink)
    : lines_per_piece_(LinesPerPiece(rules)),
      max_bytes_(rules.chunks > 0 ? 0 : rules.max_piece_bytes),
      header_lines_(std::max<std::int64_t>(rules.header_lines, 0)),
      chunks_(std::max<std::int64_t>(rules.chunks, 0)),
      text_size_(rules.text_size),
      eol_(rules.lf_line_ends ? kLf : kCrLf),
      eol_size_(rules.lf_line_ends ? 1 : 2),
      eol_cut_(rules.keep_line_ends ? 0 : eol_size_),
      keep_line_ends_(rules.keep_line_ends),
      sink_(sink),
      header_left_(header_lines_),
      scanner_(rules.pair_rule, rules.lf_line_ends) {}

std::size_t PieceCutter::TakeBlock(const char* data, std::size_t size, bool text_ends) {
  if (header_too_long_) return 0;
  if (!any_cr_or_lf_) {
    any_cr_or_lf_ = std::memchr(data, '\r', size) != nullptr || std::memchr(data, '\n', size);
  }
  // Only a CR LF can begin in one block and end in the next.
  const std::size_t carried =
      eol_size_ == 2 && !text_ends && size > 0 && data[size - 1] == '\r' ? 1 : 0;
  size -= carried;
  std::size_t at = 0;
  if (header_left_ > 0) {
    std::size_t end = 0;
    const std::int64_t found = scanner_.Skip(data, size, 0, header_left_, &end);
    any_line_end_ = any_line_end_ || found > 0;
    header_left_ -= found;
    at = header_left_ == 0 ? end : size;
    if (header_.size() + at > kMaxHeaderBytes) {
      header_too_long_ = true;
      header_.clear();
      return 0;
    }
    header_.append(data, at);
    body_start_ = last_end_ = offset_ + at;
  }
  if (chunks_ > 0) {
    TakeChunks(data, size, at);
  } else if (max_bytes_ > 0) {
    TakeUnderByteLimit(data, size, at);
  } else {
    TakeCounted(data, size, at);
  }
  offset_ += size;
  return carried;
}

void PieceCutter::EndText() {
  if (header_left_ > 0 || header_too_long_) return;  // the text was all header: no piece
  if (ending_) {
    if (!keep_line_ends_) Put(eol_, eol_size_);
    Finish();
    return;
  }
  if (open_line_ && max_bytes_ > 0) {
    // The last line counts with the line end that it gets or would get. Begun in a piece of
    // other lines, it is already written there; when it does not fit, it moves to a piece of its
    // own.
    if (lines_ > 0 && offset_ + eol_size_ > Bound()) EndPiece();
    if (lines_ == 0 && offset_ + eol_size_ > Bound()) NoteOversized();
    tentative_ = 0;
  } else if (lines_ > 0 && max_bytes_ > 0) {
    Put(eol_, eol_size_);  // the line end not written while the piece might go on
  }
  if (open_line_) ++lines_;
  if (lines_ == 0) return;
  if (open_line_ && lines_ < lines_per_piece_ && !keep_line_ends_) Put(eol_, eol_size_);
  Finish();
}

// Only the line end that completes the piece needs its place; those before it are counted.
void PieceCutter::TakeCounted(const char* data, std::size_t size, std::size_t at) {
  std::size_t written = at;  // the bytes before this are dealt with
  for (;;) {
    const std::int64_t wanted = lines_per_piece_ - lines_;
    std::size_t end = 0;
    const std::int64_t found = scanner_.Skip(data, size, at, wanted, &end);
    if (found > 0) {
      any_line_end_ = true;
      open_line_ = false;
      lines_ += found;
      at = end;
    }
    if (found < wanted) break;
    // The piece's last line end is not part of it, unless line ends are kept.
    Put(data + written, end - eol_cut_ - written);
    EndPiece();
    written = end;
  }
  Put(data + written, size - written);
  if (size > at) open_line_ = true;
}

// A piece's first line goes in whatever its length. Each next line is written as it comes, with
// the line end before it, and stays in the piece when its own line end is found within the
// piece's bound; when the text passes the bound first, the line moves to the next piece.
void PieceCutter::TakeUnderByteLimit(const char* data, std::size_t size, std::size_t at) {
  std::size_t written = at;
  for (;;) {
    std::size_t end = 0;
    if (lines_ == 0) {
      if (scanner_.Skip(data, size, at, 1, &end) == 0) {
        Put(data + written, size - written);
        open_line_ = open_line_ || size > written;
        return;
      }
      Put(data + written, end - eol_size_ - written);
      TakeLineEnd(end, &at, &written);
      // One that does not fit alone ends its piece when the next line comes.
      if (last_end_ > Bound()) NoteOversized();
      if (lines_ == lines_per_piece_) EndPiece();
      continue;
    }
    // Only line ends up to the bound are looked for; a CR LF across it cannot fit.
    const std::uint64_t bound = Bound();
    std::size_t stop = size;
    if (bound < offset_ + at + eol_size_) {
      stop = at;
    } else if (bound - offset_ < size) {
      stop = static_cast<std::size_t>(bound - offset_);
      if (eol_size_ == 2 && data[stop - 1] == '\r') --stop;
    }
    const std::int64_t wanted = lines_per_piece_ - lines_;
    const std::int64_t found = scanner_.Skip(data, stop, at, wanted, &end);
    if (found > 0) {
      PutTentative(data + written, end - eol_size_ - written);
      lines_ += found - 1;
      TakeLineEnd(end, &at, &written);
      if (lines_ == lines_per_piece_) EndPiece();
    }
    if (found == wanted) continue;
    at = stop;  // the scan has taken in everything before it
    // The next line may still fit, or may not be there at all (then this is the last piece).
    const bool next_line = written < size || tentative_ > 0;
    if (stop == size && (!next_line || offset_ + size + eol_size_ <= bound)) {
      if (size > written) {
        PutTentative(data + written, size - written);
        open_line_ = true;
      }
      return;
    }
    EndPiece();  // the next line is there, and its line end, wherever it is, ends past the bound
  }
}

// Line ends that end before the piece's share does are counted in bulk; the first one at or past
// it ends the piece.
void PieceCutter::TakeChunks(const char* data, std::size_t size, std::size_t at) {
  if (header_left_ > 0) return;
  if (share_ == 0) {
    chunk_origin_ = body_start_;
    share_end_ = ChunkEnd(share_ = 1);
  }
  if (ending_ && size > at) {
    EndPiece();
    ending_ = false;
  }
  std::size_t written = at;     // the bytes before this are dealt with
  std::size_t line_start = at;  // just past the block's last line end
  for (;;) {
    std::size_t stop = at;  // line ends wholly before it end before the share does
    if (share_end_ > offset_ + at) {
      stop = static_cast<std::size_t>(std::min<std::uint64_t>(size, share_end_ - offset_ - 1));
      // A CR there may begin the line end that ends the piece: the second scan takes it.
      if (eol_size_ == 2 && stop > at && stop < size && data[stop - 1] == '\r') --stop;
    }
    std::size_t end = 0;
    const std::int64_t found = scanner_.Skip(data, stop, at, kNoLimit, &end);
    if (found > 0) {
      any_line_end_ = true;
      open_line_ = false;
      lines_ += found;
      line_start = end;
    }
    at = stop;
    if (stop == size || scanner_.Skip(data, size, at, 1, &end) == 0) break;
    any_line_end_ = true;
    open_line_ = false;
    ++lines_;
    Put(data + written, end - eol_cut_ - written);
    last_end_ = offset_ + end;
    // When the text ends here, this is its last piece, which ends every line.
    ending_ = end == size;
    if (!ending_) EndPiece();
    written = at = line_start = end;
    while (share_end_ <= last_end_) share_end_ = ChunkEnd(++share_);
  }
  Put(data + written, size - written);
  if (size > line_start) open_line_ = true;
}

// Where share `share` (from 1) of the text after the header ends; the last ends with the text.
std::uint64_t PieceCutter::ChunkEnd(std::int64_t share) const {
  if (share >= chunks_) return kNoEnd;
  const std::uint64_t body = text_size_ > chunk_origin_ ? text_size_ - chunk_origin_ : 0;
  const auto n = static_cast<std::uint64_t>(chunks_);
  const auto k = static_cast<std::uint64_t>(share);
  // body * k / n, without overflow: k < n < 2^31, so (body % n) * k < 2^62.
  return chunk_origin_ + body / n * k + body % n * k / n;
}

void PieceCutter::TakeLineEnd(std::size_t end, std::size_t* at, std::size_t* written) {
  any_line_end_ = true;
  open_line_ = false;
  tentative_ = 0;
  ++lines_;
  last_end_ = offset_ + end;
  *at = *written = end;
}

// The last line end a piece may end with, in the stream: the piece's bytes, its header and each
// line's CR LF counted, stay within the limit.
std::uint64_t PieceCutter::Bound() const {
  return max_bytes_ > header_.size() ? body_start_ + (max_bytes_ - header_.size()) : body_start_;
}

void PieceCutter::NoteOversized() {
  ++oversized_lines_;
  if (first_oversized_piece_ == 0) first_oversized_piece_ = pieces_ + 1;
}

// Ends the piece at its last line end; a line begun after it moves to the next piece.
void PieceCutter::EndPiece() {
  const std::uint64_t moved = tentative_ > eol_size_ ? tentative_ - eol_size_ : 0;
  if (tentative_ > 0) {
    // A kept line end stays: it is the one the tentative bytes begin with.
    sink_->MoveTail(moved, keep_line_ends_ ? 0 : tentative_ - moved);
  } else if (keep_line_ends_ && max_bytes_ > 0 && lines_ > 0) {
    Put(eol_, eol_size_);  // under a byte limit a line end waits for the line after it
  }
  tentative_ = 0;
  Finish();
  body_start_ = last_end_;
  if (moved > 0) {
    StartPiece();
    sink_->WriteMoved();
  }
}

void PieceCutter::Finish() {
  if (!piece_started_) sink_->Write(header_.data(), header_.size());
  sink_->Finish(lines_ + header_lines_);
  ++pieces_;
  lines_ = 0;
  piece_started_ = false;
}

// Every piece begins with the header.
void PieceCutter::StartPiece() {
  if (piece_started_) return;
  sink_->Write(header_.data(), header_.size());
  piece_started_ = true;
}

void PieceCutter::Put(const char* data, std::size_t size) {
  if (size == 0) return;
  StartPiece();
  sink_->Write(data, size);
}

// Bytes of a line after the piece's last line end: that line end goes first.
void PieceCutter::PutTentative(const char* data, std::size_t size) {
  if (tentative_ == 0) {
    Put(eol_, eol_size_);
    tentative_ = eol_size_;
  }
  Put(data, size);
  tentative_ += size;
}

}  // namespace vevidav
