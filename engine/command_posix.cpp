#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/command.h"

namespace vevidav {
namespace {

// Fewer trips between us and the command: a piece goes over in large writes.
constexpr int kPipeSize = 1 << 20;

// Our environment with FILE replaced; built here rather than with setenv, which is not safe while
// other threads run.
std::vector<std::string> EnvironmentWith(const std::string& file) {
  std::vector<std::string> variables;
  for (char** at = environ; at != nullptr && *at != nullptr; ++at) {
    if (std::strncmp(*at, "FILE=", 5) != 0) variables.emplace_back(*at);
  }
  variables.push_back("FILE=" + file);
  return variables;
}

// A write to a pipe whose reader went away raises SIGPIPE, which would end the whole program
// unless it ignores it: here it is held back for this thread, and taken off again if the write
// raised it, so the write gives EPIPE whatever the program does with the signal.
class HeldPipeSignal {
 public:
  HeldPipeSignal() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~HeldPipeSignal() {
    if (raised_ && !was_pending_) {
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      const timespec now{};
      while (sigtimedwait(&pipe_signal, nullptr, &now) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  HeldPipeSignal(const HeldPipeSignal&) = delete;
  HeldPipeSignal& operator=(const HeldPipeSignal&) = delete;
  void Raised() { raised_ = true; }

 private:
  sigset_t saved_;
  bool was_pending_ = false;
  bool raised_ = false;
};

}  // namespace

bool PieceCommand::Start(const NativePath::string_type& command, const NativePath& file,
                         Reason* reason) {
  int ends[2];
  // Close-on-exec: no other command inherits this one's pipe and keeps it open.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    *reason = SystemReason(errno);
    return false;
  }
  UniqueFile read_end(ends[0]);
  input_.reset(ends[1]);
  ::fcntl(ends[1], F_SETPIPE_SZ, kPipeSize);  // a smaller pipe only costs time

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
  // The command sees the signals as a shell started by a user does: ours are caught or ignored
  // (SIGPIPE), its own are the default, and none is blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> variables = EnvironmentWith(file.native());
  std::vector<char*> environment;
  environment.reserve(variables.size() + 1);
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string shell = "/bin/sh";
  std::string dash_c = "-c";
  std::string line = command;
  char* argv[] = {shell.data(), dash_c.data(), line.data(), nullptr};
  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, shell.c_str(), &actions, &attributes, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    input_.reset();
    *reason = SystemReason(error);
    return false;
  }
  pid_ = pid;
  running_ = true;
  stopped_reading_ = false;
  return true;
}

bool PieceCommand::Write(const char* data, std::size_t size, Reason* reason) {
  if (stopped_reading_ || size == 0) return true;
  HeldPipeSignal held;
  int error = 0;
  if (WriteAll(input_.get(), data, size, &error)) return true;
  if (error == EPIPE) {
    held.Raised();
    stopped_reading_ = true;
    return true;
  }
  *reason = SystemReason(error);
  return false;
}

void PieceCommand::Stop() {
  if (!running_) return;
  ::kill(pid_, SIGTERM);
  Reap();
}

bool PieceCommand::Wait(CommandStatus* status, Reason* reason) {
  input_.reset();
  if (!running_) return false;
  running_ = false;
  int raw = 0;
  pid_t got = -1;
  do {
    got = ::waitpid(pid_, &raw, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    *reason = SystemReason(errno);
    return false;
  }
  if (WIFSIGNALED(raw)) {
    *status = {true, WTERMSIG(raw)};
  } else {
    *status = {false, WEXITSTATUS(raw)};
  }
  return true;
}

}  // namespace vevidav
