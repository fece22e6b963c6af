/*
 * Waits for a command still running when it is destroyed, discarding its status and reason.
 */
#include "engine/command.h"

namespace vevidav {

PieceCommand::~PieceCommand() {
  if (running_) Reap();
}

void PieceCommand::Reap() {
  CommandStatus ignored_status;
  Reason ignored;
  // Wait closes its input first, so a command reading to the end can finish.
  Wait(&ignored_status, &ignored);
}

}  // namespace vevidav
