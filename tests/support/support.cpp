/*
 * Shared support for the tests: child modes, programs run under a deadline, window and message-box
 * watching, scratch folders, folder snapshots, piece reading and message recording. A
 * VEVIDAV_CHILD body registers itself by name through ChildRegistration into the Children map;
 * RunChild starts this same executable with "--child=name", and main runs that body instead of the
 * tests, its return value becoming the exit code. RunProgram feeds stdin and collects stdout and
 * stderr while a callback watches the child, for example through WaitForTopWindow and
 * CloseMessageBox. MessageRecorder and the show-message hook share one global pointer, so only one
 * recorder may be in place at a time.
 */
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/message.h"
#include "engine/piece_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vevidav::testing {
namespace {

// A function-local static is built on first call, so a registration that runs during another
// file's static initialization still finds the map ready.
std::map<std::string, int (*)()>& Children() {
  static std::map<std::string, int (*)()> children;
  return children;
}

}  // namespace

// A second registration under the same name replaces the first body.
ChildRegistration::ChildRegistration(const char* name, int (*body)()) { Children()[name] = body; }

NativePath SelfPath() {
#ifdef _WIN32
  wchar_t buffer[32768];
  // n is the count of characters written, without the terminating zero.
  DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  return NativePath(std::wstring(buffer, n));
#else
  // Reads the link the kernel keeps for the running executable.
  return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

ProcessResult RunChild(const std::string& name,
                       const std::function<void(unsigned long)>& on_started,
                       std::chrono::milliseconds deadline) {
  // The iterator constructor turns each byte into one character, which leaves ASCII names
  // unchanged; main matches the same "--child=" prefix.
  std::string flag = "--child=" + name;
  return RunProgram({SelfPath().native(), NativePath::string_type(flag.begin(), flag.end())}, {},
                    on_started, deadline);
}

#ifdef _WIN32
namespace {

// Quotes the way the C runtime splits a command line: backslashes stay literal unless a quote
// follows, where they are doubled and one more escapes the quote. Example: a\"b becomes "a\\\"b",
// and trailing backslashes are doubled because the closing quote follows them.
std::wstring QuoteArgument(const std::wstring& arg) {
  // An empty argument is still quoted, so it stays an argument.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Reads until ReadFile fails, as it does once every write end of the pipe is closed, or returns
// zero bytes.
std::string DrainPipe(HANDLE pipe) {
  std::string data;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) data.append(buffer, got);
  return data;
}

// For failure messages: the command line with anything outside ASCII shown as '?'.
std::string Narrow(const std::wstring& wide) {
  std::string narrow;
  for (wchar_t c : wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

}  // namespace

ProcessResult RunProgram(const std::vector<std::wstring>& argv, const std::string& input,
                         const std::function<void(unsigned long)>& on_started,
                         std::chrono::milliseconds deadline) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write, in_read, in_write;
  CreatePipe(&out_read, &out_write, &inherit, 0);
  CreatePipe(&err_read, &err_write, &inherit, 0);
  CreatePipe(&in_read, &in_write, &inherit, 0);
  // The parent's ends are kept out of the child: a child holding the write end of its own stdin
  // would never see the end of its input.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);

  std::wstring command_line;
  for (const auto& arg : argv)
    command_line += (command_line.empty() ? L"" : L" ") + QuoteArgument(arg);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION info{};
  ProcessResult result;
  BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                nullptr, &startup, &info);
  // This process must drop its copies of the child's ends, or DrainPipe would never see the output
  // pipes close.
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(in_read);
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    CloseHandle(in_write);
    throw std::runtime_error("CreateProcessW failed");
  }
  result.pid = info.dwProcessId;
  std::thread watcher;
  // The callback runs while the child runs, so it can drive the child's windows; it captures info
  // by reference, which lives until the join below.
  if (on_started) watcher = std::thread([&] { on_started(info.dwProcessId); });
  // Input is written on its own thread so a child that writes much output before reading cannot
  // block both sides; closing in_write gives the child end of input.
  std::thread feeder([&] {
    DWORD put = 0;
    if (!input.empty())
      WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &put, nullptr);
    CloseHandle(in_write);
  });
  std::string out, err;
  // Each output is drained on its own thread, so a child filling one pipe is not stuck while the
  // other is read.
  std::thread out_reader([&] { out = DrainPipe(out_read); });
  std::thread err_reader([&] { err = DrainPipe(err_read); });
  // A child past the deadline is ended with exit code 0xDEAD and waited for before its code is
  // read.
  if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(deadline.count())) == WAIT_TIMEOUT) {
    TerminateProcess(info.hProcess, 0xDEAD);
    WaitForSingleObject(info.hProcess, INFINITE);
    result.timed_out = true;
    ADD_FAILURE() << Narrow(command_line) << " was still running after " << deadline.count()
                  << " ms and was ended";
  }
  out_reader.join();
  err_reader.join();
  feeder.join();
  if (watcher.joinable()) watcher.join();
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  // A child that returns -1 reads back as 0xFFFFFFFF, and the cast to int gives -1 again, as the
  // tests compare.
  result.exit_code = static_cast<int>(code);
  result.out = std::move(out);
  result.err = std::move(err);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  CloseHandle(out_read);
  CloseHandle(err_read);
  return result;
}

namespace {

// Adds one to the int that param points at for each child of class Button, compared without case;
// returning TRUE keeps the enumeration going.
BOOL CALLBACK CountButtons(HWND hwnd, LPARAM param) {
  char class_name[64] = {};
  GetClassNameA(hwnd, class_name, sizeof class_name);
  if (_stricmp(class_name, "Button") == 0) ++*reinterpret_cast<int*>(param);
  return TRUE;
}

}  // namespace

namespace {

// Passed to EnumWindows through its LPARAM; matches points at the caller's function, which
// outlives the enumeration.
struct TopWindowSearch {
  DWORD pid;
  const std::function<bool(HWND)>* matches;
  HWND found;
};

// Returning FALSE stops EnumWindows at the first visible top-level window of the process that
// matches.
BOOL CALLBACK VisitTopWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TopWindowSearch*>(param);
  DWORD owner_pid = 0;
  GetWindowThreadProcessId(window, &owner_pid);
  if (owner_pid != search->pid || !IsWindowVisible(window) || !(*search->matches)(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

namespace {

// True while `pid` is this process or a process that has not ended.
bool StillRunning(DWORD pid) {
  // The shell tests watch their own process, which must count as running.
  if (pid == GetCurrentProcessId()) return true;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  // A process that cannot be opened, including one already gone, counts as ended.
  if (!process) return false;
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace

// Polls every 20 ms until a match, the timeout or the process's end; the pass runs before those
// checks, so a window found in the last pass still wins. It returns null without failing the test.
HWND WatchForTopWindow(unsigned long pid, const std::function<bool(HWND)>& matches,
                       std::chrono::milliseconds timeout) {
  TopWindowSearch search{static_cast<DWORD>(pid), &matches, nullptr};
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    EnumWindows(VisitTopWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found || std::chrono::steady_clock::now() >= deadline || !StillRunning(search.pid))
      return search.found;
    Sleep(20);  // polling interval, not a wait for readiness
  }
}

// Never ends this process, which some tests watch as their own.
void EndChild(unsigned long pid) {
  if (pid == GetCurrentProcessId()) return;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return;
  TerminateProcess(process, 0xDEAD);
  CloseHandle(process);
}

// On failure it ends the child, so RunProgram need not wait out its deadline.
HWND WaitForTopWindow(unsigned long pid, const std::function<bool(HWND)>& matches,
                      const std::string& what, std::chrono::milliseconds timeout) {
  HWND found = WatchForTopWindow(pid, matches, timeout);
  if (found) return found;
  // Checked before EndChild, after which the process would always be gone; the message tells an
  // early end from a timeout.
  bool ended = !StillRunning(static_cast<DWORD>(pid));
  EndChild(pid);
  ADD_FAILURE() << "did not see " << what << " of process " << pid
                << (ended ? ": the process ended first"
                          : " within " + std::to_string(timeout.count()) + " ms");
  return nullptr;
}

// The main window is recognized by its title alone.
HWND WaitForMainWindow(unsigned long pid) {
  return WaitForTopWindow(
      pid, [](HWND window) { return WindowText(window) == kTitle; }, "the main window");
}

std::string WindowClass(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string WindowText(HWND window) {
  // Not GetWindowTextLengthA: it sends a message, which a hung process would never answer. A
  // text that fills all but two bytes of the buffer may be cut (short of a double-byte
  // character), so the buffer grows until there is room to spare.
  std::string text;
  // Example: with 512 bytes a text of 510 gives 510 + 2 = 512, not below 512, so the buffer grows
  // to 1024; a text of 509 returns at once.
  for (int size = 512;; size *= 2) {
    text.assign(static_cast<std::size_t>(size), '\0');
    int length = GetWindowTextA(window, text.data(), size);
    if (length + 2 < size) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
  }
}

// Opens an existing file with the given access and share mode and holds it for the object's life,
// so the code under test meets it held by another opener.
HeldFile::HeldFile(const NativePath& path, DWORD access, DWORD share)
    : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}

HeldFile::~HeldFile() {
  // Only a handle that opened is closed.
  if (ok()) CloseHandle(handle_);
}

// Waits for a dialog-class window of the process with the caption, any caption when it is empty,
// reads its text, style, owner, icon and buttons, then closes it.
SeenBox CloseMessageBox(unsigned long pid, const std::string& caption,
                        std::chrono::milliseconds timeout) {
  SeenBox seen;
  HWND box = WaitForTopWindow(
      pid,
      [&](HWND window) {
        return WindowClass(window) == "#32770" &&
               (caption.empty() || WindowText(window) == caption);
      },
      caption.empty() ? std::string("a message box") : "the message box \"" + caption + "\"",
      timeout);
  if (!box) return seen;
  seen.found = true;
  seen.caption = WindowText(box);
  char buffer[4096] = {};
  GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
  seen.text = buffer;
  seen.style = GetWindowLongA(box, GWL_STYLE);
  seen.ex_style = GetWindowLongA(box, GWL_EXSTYLE);
  seen.has_owner = GetWindow(box, GW_OWNER) != nullptr;
  HWND icon = GetDlgItem(box, 0x0440);
  seen.has_icon = icon != nullptr && SendMessageA(icon, STM_GETICON, 0, 0) != 0;
  EnumChildWindows(box, CountButtons, reinterpret_cast<LPARAM>(&seen.buttons));
  // Posted, not sent, so a box that does not answer cannot hold this thread; IDOK when the box has
  // that button, else IDCANCEL.
  PostMessageA(box, WM_COMMAND, GetDlgItem(box, IDOK) ? IDOK : IDCANCEL, 0);
  return seen;
}

#else

// execv does not search PATH, so argv[0] must be a path to the program.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& input,
                         const std::function<void(unsigned long)>& on_started,
                         std::chrono::milliseconds deadline) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) || pipe(err_pipe) || pipe(in_pipe)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    // The child leads its own group, so kill(-pid) below reaches whatever it started.
    setpgid(0, 0);  // its own group, so that a deadline ends whatever it started too
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // After dup2 the originals are closed, so the child holds no end of its own stdin pipe and
    // reads its end of input.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]})
      close(fd);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Exit code 127 when execv fails; _exit skips the atexit handlers and stdio buffers copied
    // from the test process.
    _exit(127);
  }
  // With the child's ends closed here, reads see end of file once the child closes its outputs.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  ProcessResult result;
  result.pid = static_cast<unsigned long>(pid);
  std::thread watcher;
  if (on_started) watcher = std::thread([&] { on_started(result.pid); });
  // A write to a child that has stopped reading then fails in the feeder with an error instead of
  // ending the test process; the setting is process-wide and stays.
  signal(SIGPIPE, SIG_IGN);
  std::thread feeder([&] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(in_pipe[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(in_pipe[1]);
  });
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  auto end_by = std::chrono::steady_clock::now() + deadline;
  while (open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_by - std::chrono::steady_clock::now());
    if (!result.timed_out && left.count() <= 0) {
      // The second kill reaches the child even if it has not yet made its own group.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      result.timed_out = true;
      ADD_FAILURE() << argv[0] << " was still running after " << deadline.count()
                    << " ms and was ended";
    }
    // After the kill the pipes are sure to close, so poll waits without limit; before it, poll
    // waits at most the time left.
    int wait_ms = result.timed_out ? -1 : static_cast<int>(std::max<long long>(left.count(), 1));
    int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are taken too, so a closed pipe is read once, gives zero or an error,
      // and is dropped; poll ignores a negative descriptor.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  // A child may close its outputs and run on: the deadline holds for its end too.
  int status = 0;
  // WNOHANG keeps the deadline in force; poll with no descriptors serves as a 10 ms sleep.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (!result.timed_out && std::chrono::steady_clock::now() >= end_by) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      result.timed_out = true;
      ADD_FAILURE() << argv[0] << " did not end within " << deadline.count() << " ms";
    }
    poll(nullptr, 0, 10);  // polling interval
  }
  feeder.join();
  if (watcher.joinable()) watcher.join();
  // A child ended by a signal reads as 128 plus its number, as shells report it: SIGKILL (9) gives
  // 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

#endif

// Random names are tried until create_directory makes a new folder; it returns false for a name
// that exists.
TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto name = "vevidav-test-" + std::to_string(random());
    path_ = base / name;
    std::error_code error;
    if (std::filesystem::create_directory(path_, error)) break;
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, error);
}

std::string ReadBytes(const NativePath& path) {
  std::ifstream in(path, std::ios::binary);
  // The throw matters to ReadFolder, which turns it into a marker.
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const NativePath& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The file ends at size bytes; what lies past the head reads as zeros, and a size below the head's
// length cuts it.
void WriteSparse(const NativePath& path, const std::string& head, std::uint64_t size) {
  WriteBytes(path, head);
#ifdef _WIN32
  // Not resize_file: the C runtime may grow a file by writing the zeros.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  bool ok = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
            SetEndOfFile(file);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot extend " + path.string());
#else
  std::filesystem::resize_file(path, size);
#endif
}

// The staging folder is left out; names are sorted so comparisons do not depend on directory
// order.
std::vector<NativePath> ListDir(const NativePath& dir) {
  std::vector<NativePath> names;
  const NativePath staging = StagingFolder(dir).filename();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename() != staging) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<NativePath> LeftInStaging(const NativePath& dir) {
  std::vector<NativePath> names;
  std::error_code error;
  // The error_code overload makes a missing staging folder an empty list; the lock file is
  // expected there and left out.
  for (const auto& entry : std::filesystem::directory_iterator(StagingFolder(dir), error)) {
    if (entry.path().filename() != LockPath(dir).filename())
      names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

FolderState ReadFolder(const NativePath& dir) {
  namespace fs = std::filesystem;
  FolderState state;
  for (const NativePath& name : ListDir(dir)) {
    const NativePath path = dir / name;
    std::error_code error;
    // symlink_status describes a link itself instead of what it points to.
    const fs::file_status status = fs::symlink_status(path, error);
    std::string& what = state[name];
    switch (status.type()) {
      case fs::file_type::regular:
        // A file that another program holds for nobody else cannot be read, but is there.
        try {
          what = ReadBytes(path);
        } catch (const std::runtime_error&) {
          what = "<unreadable file>";
        }
        break;
      case fs::file_type::directory:
        what = "<folder";
        for (const NativePath& inner : ListDir(path)) what += " " + Shown(inner);
        what += ">";
        break;
      case fs::file_type::symlink:
        what = "<link to " + Shown(fs::read_symlink(path, error)) + ">";
        break;
      case fs::file_type::fifo:
        what = "<fifo>";
        break;
      case fs::file_type::socket:
        what = "<socket>";
        break;
      case fs::file_type::character:
      case fs::file_type::block:
        what = "<device>";
        break;
      default:
        what = "<other>";
        break;
    }
    // Links get no read-only mark, since their status gives the link's own permissions.
    if (status.type() != fs::file_type::symlink &&
        (status.permissions() & fs::perms::owner_write) == fs::perms::none)
      what += " (read-only)";
  }
  return state;
}

::testing::AssertionResult FolderAsBefore(const NativePath& dir, const FolderState& before) {
  // Success needs the same entries and contents as before and nothing left in staging.
  const FolderState now = ReadFolder(dir);
  const std::vector<NativePath> staged = LeftInStaging(dir);
  if (now == before && staged.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (now != before) {
    failure << "the folder holds " << ::testing::PrintToString(now) << "\nwhere it held "
            << ::testing::PrintToString(before) << "\n";
  }
  if (!staged.empty()) failure << "left in staging: " << ::testing::PrintToString(staged);
  return failure;
}

::testing::AssertionResult LockAsAnotherSplit(const NativePath& dir, FolderLock* lock) {
  Reason reason;
  // Makes the staging folder and takes its lock as a running split would; the caller owns the
  // lock, and the folder stays locked while it is held.
  if (!MakeHiddenFolder(StagingFolder(dir), &reason))
    return ::testing::AssertionFailure() << "cannot make the staging folder: " << reason;
  if (lock->Lock(LockPath(dir), &reason) != FolderLock::Outcome::kHeld)
    return ::testing::AssertionFailure()
           << "cannot lock " << Shown(LockPath(dir)) << ": " << reason;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> ReadPieces(const NativePath& dir, const PieceNaming& naming) {
  std::vector<std::string> pieces;
  // Pieces are read from 1 upward until the first missing number, so a gap ends the list.
  for (std::int64_t k = 1; std::filesystem::exists(PiecePath(dir, naming, k)); ++k)
    pieces.push_back(ReadBytes(PiecePath(dir, naming, k)));
  return pieces;
}

std::vector<std::string> ReadPieces(const NativePath& dir, const NativePath::string_type& stem) {
  PieceNaming naming;
  naming.stem = stem;
  return ReadPieces(dir, naming);
}

std::vector<std::string> ReadPiecesAlone(const NativePath& dir, const PieceNaming& naming) {
  std::vector<std::string> pieces = ReadPieces(dir, naming);
  // Also expects the pieces to be the only files, the staging folder aside.
  EXPECT_EQ(ListDir(dir).size(), pieces.size()) << "files besides pieces 1.." << pieces.size();
  return pieces;
}

std::vector<std::string> ReadPiecesAlone(const NativePath& dir,
                                         const NativePath::string_type& stem) {
  std::vector<std::string> pieces = ReadPieces(dir, stem);
  EXPECT_EQ(ListDir(dir).size(), pieces.size()) << "files besides pieces 1.." << pieces.size();
  return pieces;
}

std::ostream& operator<<(std::ostream& out, const ShownMessage& shown) {
  return out << "[" << shown.message << "] style " << shown.style;
}

namespace {

// The hook is a plain function: it records into the recorder in place, if any.
std::mutex recorder_mutex;
// The mutex orders the hook's appends against the recorder's install, removal and reads.
std::vector<ShownMessage>* recorded_messages = nullptr;

void RecordMessage(const Text& message, int style) {
  std::lock_guard lock(recorder_mutex);
  if (recorded_messages) recorded_messages->push_back({std::string(message.view()), style});
}

}  // namespace

MessageRecorder::MessageRecorder() {
  {
    std::lock_guard lock(recorder_mutex);
    // A second recorder reports a failure and takes the pointer over.
    if (recorded_messages) ADD_FAILURE() << "a message recorder is in place already";
    recorded_messages = &messages_;
  }
  SetShowMessageHook(RecordMessage);
}

MessageRecorder::~MessageRecorder() {
  // The hook goes before the pointer is cleared; RecordMessage also checks for null.
  SetShowMessageHook(nullptr);
  std::lock_guard lock(recorder_mutex);
  recorded_messages = nullptr;
}

std::vector<ShownMessage> MessageRecorder::messages() const {
  std::lock_guard lock(recorder_mutex);
  // A copy taken under the lock, so appends cannot change it while it is read.
  return messages_;
}

namespace {

// Hands every Read to the test's ReadBlock with the open input, so a test scripts what each block
// read returns.
class ScriptedBlocks : public BlockSource {
 public:
  ScriptedBlocks(InputFile& input, ReadBlock read) : input_(input), read_(std::move(read)) {}
  std::int64_t Read(char* buffer, std::size_t size, Reason* reason) override {
    return read_(input_, buffer, size, reason);
  }

 private:
  InputFile& input_;
  ReadBlock read_;
};

}  // namespace

SplitResult SplitReadingThrough(const NativePath& input, const NativePath& out_dir,
                                const SplitOptions& options, ReadBlock read) {
  InputFile file;
  Reason reason;
  // A failed open is recorded as a test failure, but the split still runs.
  EXPECT_TRUE(file.Open(input, &reason)) << reason;
  ScriptedBlocks source(file, std::move(read));
  return SplitStream(file, source, out_dir, options);
}

}  // namespace vevidav::testing

namespace vevidav {

std::ostream& operator<<(std::ostream& out, const Reason& reason) {
  // Found by argument-dependent lookup, so Google Test prints a Reason by its fields.
  return out << "Reason{kind " << static_cast<int>(reason.kind) << ", code " << reason.code
             << ", path '" << testing::Shown(reason.path) << "'}";
}

void PrintTo(const Reason& reason, std::ostream* out) { *out << reason; }

void PrintTo(const Note& note, std::ostream* out) {
  *out << "Note{kind " << static_cast<int>(note.kind) << ", " << note.first << ", " << note.second
       << "}";
}

}  // namespace vevidav

#ifdef _WIN32
namespace {

// Under Wine the first window must not race the start of the virtual desktop (a black screen, a
// first box that takes many seconds): the tests begin once the desktop answers.
class DesktopReady : public testing::Environment {
 public:
  void SetUp() override {
    DWORD_PTR answer = 0;
    auto deadline =
        std::chrono::duration_cast<std::chrono::milliseconds>(vevidav::testing::kWindowDeadline);
    // SMTO_ABORTIFHUNG ends the wait early if the desktop's thread is hung; no answer in time
    // fails the environment setup.
    if (!SendMessageTimeoutA(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(deadline.count()), &answer))
      FAIL() << "the desktop window did not answer within " << deadline.count() << " ms";
  }
};

}  // namespace
#endif

// Runs a registered child mode when asked to, else the tests.
int main(int argc, char** argv) {
  // Tells wine-run.sh that the program started (see there); a child creates it again, harmlessly.
  if (const char* started = std::getenv("VEVIDAV_TEST_STARTED"))
    std::ofstream{started};  // NOLINT(bugprone-unused-raii): the file is the message
  // Child modes are matched before InitGoogleTest, so a child never runs the tests; an unknown
  // name exits with 99.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--child=", 8) == 0) {
      auto& children = vevidav::testing::Children();
      auto it = children.find(argv[i] + 8);
      return it == children.end() ? 99 : it->second();
    }
  }
  testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
  // Google Test takes ownership of the environment and deletes it.
  testing::AddGlobalTestEnvironment(new DesktopReady);
#endif
  return RUN_ALL_TESTS();
}
