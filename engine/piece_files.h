#pragma once
// The piece files: each piece written under its own name when that name is free, else staged in
// the split's own folder to replace the existing file at the commit; everything recorded in the
// split's journal first, so that the split can be undone whatever stops it. A PieceSink, run on
// the writer thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/file.h"
#include "engine/journal.h"
#include "engine/names.h"
#include "engine/outcome.h"
#include "engine/piece_cutter.h"

namespace vevidav {

// One finished piece, as --verbose lists it.
struct PieceInfo {
  NativePath path;
  std::int64_t lines = 0;   // lines in the piece, header lines included
  std::uint64_t bytes = 0;  // the piece file's size
};

class PieceFiles final : public PieceSink {
 public:
  // `input` is the input's identity, or null for a stream that has none.
  PieceFiles(const NativePath& dir, const PieceNaming& naming, const FileIdentity* input,
             Journal* journal, std::function<void(const PieceInfo&)> on_piece);
  PieceFiles(const PieceFiles&) = delete;
  PieceFiles& operator=(const PieceFiles&) = delete;
  ~PieceFiles();

  void Write(const char* data, std::size_t size) override;
  void Finish(std::int64_t lines) override;
  void MoveTail(std::uint64_t moved, std::uint64_t dropped) override;
  void WriteMoved() override;

  // Closes whatever is open: the journal may then commit or undo.
  void Close();

  // A piece failed: the split is to be undone, so reading on is of no use. Read from any thread.
  bool failed() const { return failed_count_.load() > 0; }
  std::int64_t completed() const { return completed_; }
  std::int64_t failed_count() const { return failed_count_.load(); }
  // A piece beyond the last number the names can hold was needed: none of it was made.
  bool out_of_names() const { return out_of_names_; }
  const std::vector<PieceFailure>& first_failures() const { return first_failures_; }
  // The last piece number this split wrote or tried to.
  std::int64_t last_number() const { return last_number_; }

 private:
  struct Open {
    bool started = false;
    bool failed = false;
    bool staged = false;  // written in the staging folder, to replace an existing file
    NativePath path;
    OutputFile file;
    std::uint64_t bytes = 0;
    std::int64_t lines = 0;
  };

  void Start();
  bool Declare(Reason* reason);
  bool Stage(bool is_input, Reason* reason);
  void Complete(Open* piece);
  void Fail(Open* piece, Reason reason);

  const NativePath dir_;
  const PieceNaming naming_;
  const FileIdentity* const input_;
  Journal* const journal_;
  std::function<void(const PieceInfo&)> on_piece_;
  // The names in the folder when the split began (case folded on Windows): the pieces that
  // replace one of them are staged, the others are made under their own names.
  std::unordered_set<NativeString> existing_;
  std::int64_t declared_to_ = 0;  // pieces up to this number have their free names recorded
  std::int64_t number_ = 1;       // the number of the piece being (or next to be) written
  std::int64_t last_number_ = 0;
  Open open_;
  Open ending_;  // a piece whose last line moves to the next one, until it has been copied there
  std::uint64_t moved_ = 0;
  std::uint64_t dropped_ = 0;
  std::int64_t completed_ = 0;
  std::atomic<std::int64_t> failed_count_{0};
  bool out_of_names_ = false;
  std::vector<PieceFailure> first_failures_;
};

}  // namespace vevidav
