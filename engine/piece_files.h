#pragma once
// The piece files: their names, how each is written (new, or under a temporary name that replaces
// the old file when complete), the pieces that take the input's own name, the kept originals and
// what failed. A PieceSink, run on the writer thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/piece_cutter.h"

namespace vevidav {

inline constexpr std::size_t kMaxListedFailures = 10;

// The pieces' name before their number, 实时库存, unless another is given: for the engine, the
// window's messages and the command line's help alike.
const NativePath::string_type& DefaultStem();

// `dir`/<stem><k>.txt (the name in the file system's own encoding); an empty stem is the default.
NativePath PiecePath(const NativePath& dir, const NativePath::string_type& stem,
                     std::int64_t number);
inline NativePath PiecePath(const NativePath& dir, std::int64_t number) {
  return PiecePath(dir, {}, number);
}

// Our temporary files: ~vevidav-<n>.tmp in the pieces' folder (hidden on Windows).
bool IsTemporaryName(const NativePath& name);
// Removes what a split that was killed left there of our temporary files.
void RemoveTemporaries(const NativePath& dir);

// One finished piece, as --verbose lists it.
struct PieceInfo {
  NativePath path;
  std::int64_t lines = 0;   // lines in the piece, header lines included
  std::uint64_t bytes = 0;  // the piece file's size
};

struct PieceFailure {
  NativePath path;
  std::string reason;
};

// A piece took the input's own name while some of the input's bytes are in no piece: the
// original is kept under a second name.
struct KeptOriginal {
  NativePath piece;
  NativePath kept;
};

class PieceFiles final : public PieceSink {
 public:
  PieceFiles(const NativePath& dir, const NativePath::string_type& stem, const InputFile& input,
             std::function<void(const PieceInfo&)> on_piece);
  PieceFiles(const PieceFiles&) = delete;
  PieceFiles& operator=(const PieceFiles&) = delete;
  // Anything not put in place by then is removed, as by Abandon.
  ~PieceFiles();

  void Write(const char* data, std::size_t size) override;
  void Finish(std::int64_t lines) override;
  void MoveTail(std::uint64_t moved, std::uint64_t dropped) override;
  void WriteMoved() override;

  // The split ends, the input closed. With `complete` (the whole text is in the pieces and every
  // piece was written) the waiting pieces are put in place, an original of the input's own name
  // kept under a .bak name first when `keep_originals`. Otherwise they, and a piece cut short, are
  // removed: the input keeps its name and bytes, an old piece stays as it was.
  void End(bool complete, bool keep_originals);

  std::int64_t written() const { return written_; }
  std::int64_t failed() const { return failed_; }
  const std::vector<PieceFailure>& first_failures() const { return first_failures_; }
  // The last piece number this split wrote or tried to.
  std::int64_t last_number() const { return last_number_; }
  const std::vector<KeptOriginal>& kept_originals() const { return kept_; }

 private:
  // A piece being written: under its own name when that was free, else under `temp`.
  struct Open {
    bool started = false;
    bool failed = false;
    bool created = false;  // under its own name, which was free: removed if it is not completed
    NativePath path;
    NativePath temp;
    bool takes_input_name = false;
    bool waits = false;  // put in place at the end of the split, not when complete
    std::uint32_t attributes = 0;
    OutputFile file;
    std::uint64_t bytes = 0;
    std::int64_t lines = 0;
  };
  // Complete, waiting for the end of the split: a piece of the input's own name, or from a stream
  // any piece that replaces an existing file.
  struct Waiting {
    NativePath path;
    NativePath temp;
    bool is_input = false;
    std::uint32_t attributes = 0;
    std::int64_t lines = 0;
    std::uint64_t bytes = 0;
  };

  void Start();
  bool NewTemporary(Open* piece, std::string* reason);
  void Complete(Open* piece);
  void Fail(Open* piece, std::string reason);
  void Fail(const NativePath& path, std::string reason);
  void Drop(Open* piece);
  // Removes what was not put in place: a piece cut short, and the pieces waiting for the input's
  // name, which count as failed when `count_them`.
  void DropUnfinished(bool count_them);
  void PutInPlace(const Waiting& piece, bool keep_original);

  const NativePath& dir_;
  const NativePath::string_type stem_;
  const InputFile& input_;
  std::function<void(const PieceInfo&)> on_piece_;
  std::int64_t number_ = 1;  // the number of the piece being (or next to be) written
  std::int64_t last_number_ = 0;
  Open open_;
  Open ending_;  // a piece whose last line moves to the next one, until it has been copied there
  std::uint64_t moved_ = 0;
  std::uint64_t dropped_ = 0;
  std::vector<Waiting> waiting_;
  std::uint64_t temporary_count_ = 0;
  std::int64_t written_ = 0;
  std::int64_t failed_ = 0;
  std::vector<PieceFailure> first_failures_;
  std::vector<KeptOriginal> kept_;
};

}  // namespace vevidav
