#pragma once
// A command run for one piece (--filter): the shell (/bin/sh -c, or cmd /c on Windows) with the
// environment variable FILE set to the piece's name, the piece written to its standard input.
// Its standard output and error are ours. One header, a POSIX and a Win32 half.
#include <cstddef>
#include <cstdint>

#include "engine/file.h"
#include "engine/outcome.h"

namespace vevidav {

// How a command ended.
struct CommandStatus {
  bool signalled = false;  // killed by signal `code` (POSIX); else it exited with `code`
  std::int64_t code = 0;
  bool Succeeded() const { return !signalled && code == 0; }
};

class PieceCommand {
 public:
  PieceCommand() = default;
  PieceCommand(const PieceCommand&) = delete;
  PieceCommand& operator=(const PieceCommand&) = delete;
  // A command still running gets the end of its input and is waited for.
  ~PieceCommand();

  // Starts `command` through the shell with FILE=`file`; false with the system's reason when it
  // cannot be started.
  bool Start(const NativePath::string_type& command, const NativePath& file, Reason* reason);
  // Hands bytes to the command. A command that stops reading early is no failure of ours: the
  // rest of its piece is dropped and only its exit status says whether it failed. False on any
  // other failure of the pipe.
  bool Write(const char* data, std::size_t size, Reason* reason);
  // Ends its input and waits for it to end.
  bool Wait(CommandStatus* status, Reason* reason);
  // Ends it (TERM; TerminateProcess on Windows) before its input ends, and waits for it.
  void Stop();
  bool Running() const { return running_; }
  // It stopped reading before the end of its piece.
  bool StoppedReading() const { return stopped_reading_; }

 private:
  // Waits for the command's end when nobody asks how it ended.
  void Reap();

  UniqueFile input_;  // the writing end of the pipe to its standard input
#ifdef _WIN32
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
  bool running_ = false;
  bool stopped_reading_ = false;
};

}  // namespace vevidav
