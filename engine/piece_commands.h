#pragma once
// The pieces handed to a command each (--filter) instead of written to files: a PieceSink, run
// on the writer thread. Nothing is written in the folder and nothing can be taken back: what a
// command did with a piece stays done. The first command that fails stops the split.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/command.h"
#include "engine/names.h"
#include "engine/outcome.h"
#include "engine/piece_cutter.h"
#include "engine/piece_files.h"

namespace vevidav {

class PieceCommands final : public PieceSink {
 public:
  PieceCommands(const NativePath& dir, const PieceNaming& naming, NativeString command,
                std::function<void(const PieceInfo&)> on_piece);
  PieceCommands(const PieceCommands&) = delete;
  PieceCommands& operator=(const PieceCommands&) = delete;
  ~PieceCommands();

  void Write(const char* data, std::size_t size) override;
  void Finish(std::int64_t lines) override;
  // Never called: a piece's end cannot be taken back from a pipe, so a split with a byte limit
  // is not handed to commands (SplitFile refuses it).
  void MoveTail(std::uint64_t moved, std::uint64_t dropped) override;
  void WriteMoved() override;

  // A piece left unfinished (the split stopped part-way): its command is ended rather than given
  // the end of its input, so that it does not take the part for a whole piece.
  void Abandon();

  // A command failed or could not be run: the split stops. Read from any thread.
  bool failed() const { return failed_.load(); }
  // The pieces whose commands succeeded.
  std::int64_t completed() const { return completed_; }
  // The piece whose command failed, and how (Reason::kCommandExited, kCommandKilled, or the
  // system's reason when it could not be run or fed).
  const PieceFailure& failure() const { return failure_; }
  // A piece needed a number beyond the last one the names allow: it went to no command.
  bool out_of_names() const { return out_of_names_; }
  // The last piece number handed to a command.
  std::int64_t last_number() const { return last_number_; }

 private:
  void Fail(Reason reason);

  const NativePath dir_;
  const PieceNaming naming_;
  const NativeString command_line_;
  std::function<void(const PieceInfo&)> on_piece_;
  PieceCommand command_;
  std::int64_t number_ = 1;  // the piece being (or next to be) handed over
  std::int64_t last_number_ = 0;
  std::uint64_t bytes_ = 0;
  std::int64_t completed_ = 0;
  bool out_of_names_ = false;
  std::atomic<bool> failed_{false};
  PieceFailure failure_;
};

}  // namespace vevidav
