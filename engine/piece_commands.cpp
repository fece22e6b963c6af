#include "engine/piece_commands.h"

#include <utility>

namespace vevidav {

PieceCommands::PieceCommands(const NativePath& dir, const PieceNaming& naming, NativeString command,
                             std::function<void(const PieceInfo&)> on_piece)
    : dir_(dir.empty() ? NativePath(".") : dir),
      naming_(naming),
      command_line_(std::move(command)),
      on_piece_(std::move(on_piece)) {}

PieceCommands::~PieceCommands() { Abandon(); }

void PieceCommands::Write(const char* data, std::size_t size) {
  if (failed()) return;
  Reason reason;
  if (!command_.Running()) {
    if (number_ > MostPieces(naming_)) {
      // No name is left to give it: the split stops before this piece.
      out_of_names_ = true;
      failed_.store(true);
      return;
    }
    last_number_ = number_;
    bytes_ = 0;
    if (!command_.Start(command_line_, PiecePath(dir_, naming_, number_), &reason)) {
      Fail(std::move(reason));
      return;
    }
  }
  if (!command_.Write(data, size, &reason)) {
    Fail(std::move(reason));
    return;
  }
  bytes_ += size;
}

void PieceCommands::Finish(std::int64_t lines) {
  if (failed()) return;
  if (!command_.Running()) Write(nullptr, 0);  // a piece of nothing still gets its command
  if (failed()) return;
  CommandStatus status;
  Reason reason;
  if (!command_.Wait(&status, &reason)) {
    Fail(std::move(reason));
    return;
  }
  if (!status.Succeeded()) {
    Fail({status.signalled ? Reason::Kind::kCommandKilled : Reason::Kind::kCommandExited,
          static_cast<int>(status.code),
          {}});
    return;
  }
  ++completed_;
  const PieceInfo piece{PiecePath(dir_, naming_, number_), lines, bytes_};
  ++number_;
  if (on_piece_) on_piece_(piece);
}

void PieceCommands::MoveTail(std::uint64_t, std::uint64_t) {
  Fail({Reason::Kind::kUnknown, 0, {}});
}

void PieceCommands::WriteMoved() { Fail({Reason::Kind::kUnknown, 0, {}}); }

void PieceCommands::Abandon() { command_.Stop(); }

void PieceCommands::Fail(Reason reason) {
  if (failed()) return;
  // A command that could not be fed is not left to take the part it got for a whole piece.
  command_.Stop();
  failure_ = {PiecePath(dir_, naming_, number_), std::move(reason)};
  failed_.store(true);
}

}  // namespace vevidav
