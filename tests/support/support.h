#pragma once
// Test helpers shared by every test executable.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/file.h"
#include "engine/splitter.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vevidav {

// A reason as a failed assertion shows it.
std::ostream& operator<<(std::ostream& out, const Reason& reason);
void PrintTo(const Reason& reason, std::ostream* out);
void PrintTo(const Note& note, std::ostream* out);

}  // namespace vevidav

namespace vevidav::testing {

// A function that the test executable runs instead of its tests when started with --child=NAME;
// its return value is the process's exit status. Register at namespace scope:
//   VEVIDAV_CHILD(remainder_by_zero) { Remainder(1, 0); return 0; }
struct ChildRegistration {
  ChildRegistration(const char* name, int (*body)());
};
#define VEVIDAV_CHILD(name)                                                                    \
  static int VevidavChild_##name();                                                            \
  static ::vevidav::testing::ChildRegistration vevidav_child_reg_##name(#name,                 \
                                                                        &VevidavChild_##name); \
  static int VevidavChild_##name()

struct ProcessResult {
  int exit_code = -1;  // as the platform reports it (a Windows -1 reads as -1 here too)
  std::string out;     // stdout
  std::string err;     // stderr
  unsigned long pid = 0;
  bool timed_out = false;  // ended by the test at its deadline
};

// Deadlines sized for a busy 2-core machine, where the first window or box of a fresh Wine prefix
// can take many seconds; each stays well under ctest's timeout so that the test, not ctest, ends
// what it started and says what it missed.
inline constexpr std::chrono::seconds kWindowDeadline{40};
inline constexpr std::chrono::seconds kProcessDeadline{90};

// Runs a program with arguments and optional stdin, capturing stdout and stderr.
// `on_started` runs on a helper thread with the child's process id once it is running. A child
// still running at `deadline` is ended and the test fails, naming the program.
ProcessResult RunProgram(const std::vector<NativePath::string_type>& argv,
                         const std::string& input = {},
                         const std::function<void(unsigned long pid)>& on_started = {},
                         std::chrono::milliseconds deadline = kProcessDeadline);
// Runs this test executable in child mode NAME.
ProcessResult RunChild(const std::string& name,
                       const std::function<void(unsigned long pid)>& on_started = {},
                       std::chrono::milliseconds deadline = kProcessDeadline);
// The path of the running test executable.
NativePath SelfPath();

// A fresh folder, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const NativePath& path() const { return path_; }
  NativePath operator/(const NativePath& name) const { return path_ / name; }

 private:
  NativePath path_;
};

// A test with a fresh folder of its own holding the path of an input (not written yet) and an
// empty folder for the pieces.
class InputAndOutputTest : public ::testing::Test {
 protected:
  InputAndOutputTest() { std::filesystem::create_directory(out_); }

  TempDir dir_;
  NativePath input_ = dir_ / "input.txt";
  NativePath out_ = dir_ / "out";
};

std::string ReadBytes(const NativePath& path);
void WriteBytes(const NativePath& path, const std::string& bytes);
// A file of `size` bytes that starts with `head` and is a hole (zero bytes) after it: big files
// without the disk time.
void WriteSparse(const NativePath& path, const std::string& head, std::uint64_t size);
// The folder's names, sorted, the split's own staging folder left out.
std::vector<NativePath> ListDir(const NativePath& dir);
// What the staging folder holds besides the lock: a split that ended leaves nothing there.
std::vector<NativePath> LeftInStaging(const NativePath& dir);

// What a folder holds, to compare before and after a split: each name (the staging folder left
// out) with a regular file's bytes, or what else is there (a folder with its names, a link with
// its target, a FIFO, ...), read-only files marked.
using FolderState = std::map<NativePath, std::string>;
FolderState ReadFolder(const NativePath& dir);
// The promise of a split that did not succeed: `dir` holds exactly what it held `before` (from
// ReadFolder), no old file replaced and no new one left, and nothing is left in the staging
// folder.
::testing::AssertionResult FolderAsBefore(const NativePath& dir, const FolderState& before);
// Holds `dir` as another split writing there does: the lock on its staging folder's lock file.
::testing::AssertionResult LockAsAnotherSplit(const NativePath& dir, FolderLock* lock);

// A path as the program shows it in its messages and on the console: code page 936 on such a
// system, UTF-8 on Linux.
inline std::string Shown(const NativePath& path) { return std::string(TextFromPath(path).view()); }
// A piece's name, without a folder, as the program shows it.
inline std::string PieceName(std::int64_t number) { return Shown(PiecePath(NativePath(), number)); }

// The options of a split into pieces of `n` lines read in blocks of `block_size`, for tables of
// cases.
inline SplitOptions Options(std::int64_t n, std::size_t block_size = kDefaultBlockSize) {
  SplitOptions options;
  options.lines_per_piece = n;
  options.block_size = block_size;
  return options;
}

// The pieces in `dir` under `stem` (the default name when empty), from piece 1 up to the first
// number that is not there.
std::vector<std::string> ReadPieces(const NativePath& dir,
                                    const NativePath::string_type& stem = {});
std::vector<std::string> ReadPieces(const NativePath& dir, const PieceNaming& naming);
// As ReadPieces, for a folder that must hold the pieces and nothing else: anything more fails the
// test.
std::vector<std::string> ReadPiecesAlone(const NativePath& dir,
                                         const NativePath::string_type& stem = {});
std::vector<std::string> ReadPiecesAlone(const NativePath& dir, const PieceNaming& naming);

// A message as ShowMessage was asked to show it.
struct ShownMessage {
  std::string message;
  int style = 0;
  bool operator==(const ShownMessage&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ShownMessage& shown);

// For its scope, ShowMessage records its messages here instead of showing a box. One at a time.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  // The messages so far, oldest first.
  std::vector<ShownMessage> messages() const;

 private:
  std::vector<ShownMessage> messages_;
};

// Splits the file at `input` with every block read through `read` (given the open file), so that
// a read can fail part-way or the file end early, which no file on the test machines does.
using ReadBlock =
    std::function<std::int64_t(InputFile& input, char* buffer, std::size_t size, Reason* reason)>;
SplitResult SplitReadingThrough(const NativePath& input, const NativePath& out_dir,
                                const SplitOptions& options, ReadBlock read);

#ifdef _WIN32
// Looks up to `timeout` for a visible top-level window of process `pid` that `matches`; nullptr
// when none came or the process ended first. For checks that something does NOT appear.
HWND WatchForTopWindow(unsigned long pid, const std::function<bool(HWND)>& matches,
                       std::chrono::milliseconds timeout);
// As WatchForTopWindow, for a window the test needs: a miss fails the test with `what` and, when
// `pid` is a child, ends the child so that nothing waits on it.
HWND WaitForTopWindow(unsigned long pid, const std::function<bool(HWND)>& matches,
                      const std::string& what, std::chrono::milliseconds timeout = kWindowDeadline);

// What the program shows, as the tests expect to see it: the main window's title, the status
// bar's notice, and the captions of ShowMessage's boxes and of the runtime error box.
inline constexpr char kTitle[] = "Vevidav byRedivez v20.04.23";
// 提示：分割后的文件保存在本程序所在的文件夹
inline constexpr char kNotice[] =
    "\xCC\xE1\xCA\xBE\xA3\xBA\xB7\xD6\xB8\xEE\xBA\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xB1\xA3\xB4\xE6\xD4"
    "\xDA"
    "\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0";
inline constexpr char kInfoCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";  // 信息：
inline constexpr char kErrorCaption[] = "\xB4\xED\xCE\xF3";         // 错误
// WaitForTopWindow for the main window of process `pid`.
HWND WaitForMainWindow(unsigned long pid);

// Ends process `pid` if it is another process still running.
void EndChild(unsigned long pid);
std::string WindowClass(HWND window);
// The text of any window, ANSI and whole; another process's window is not sent a message for it.
std::string WindowText(HWND window);

// An existing file held open by the test with the given access and share mode, as another
// program would hold it; closed at the end of the scope.
class HeldFile {
 public:
  HeldFile(const NativePath& path, DWORD access, DWORD share);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// A message box (#32770 dialog) of process `pid` as a test sees it.
struct SeenBox {
  bool found = false;
  std::string caption;  // ANSI
  std::string text;     // ANSI
  long style = 0;
  long ex_style = 0;
  bool has_owner = false;
  bool has_icon = false;  // the static icon control 0x0440 holds an icon
  int buttons = 0;        // number of Button children
};
// Waits up to `timeout` for a top-level #32770 window of `pid` (with `caption` when it is not
// empty), reads it and closes it with IDOK (or IDCANCEL when it has no OK button). A miss is a
// WaitForTopWindow miss: the test fails and a child is ended.
SeenBox CloseMessageBox(unsigned long pid, const std::string& caption,
                        std::chrono::milliseconds timeout = kWindowDeadline);
#endif

}  // namespace vevidav::testing
