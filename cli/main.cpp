// vevidav-split: the split of the window's 分割文本 button, for scripts and consoles, with the
// output folder and the line count given on the command line.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "engine/splitter.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vevidav::cli {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// Ctrl+C (and on POSIX a hang-up or a kill's TERM) ends the split in order: what it wrote is
// completed or removed, the input keeps its name. A second Ctrl+C ends the program at once.
std::atomic<bool> g_cancel{false};

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD) {
  if (g_cancel.exchange(true)) return FALSE;
  return TRUE;
}
void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
#else
extern "C" void OnSignal(int) { g_cancel.store(true); }
void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A reader that went away (--verbose | head) is a failed write to stdout, seen and reported.
  std::signal(SIGPIPE, SIG_IGN);
}
#endif

// Every line goes through WriteText, so that a Windows console shows the names' characters.
bool Out(const std::string& line) { return WriteText(stdout, "vevidav-split: " + line + "\n"); }

void Error(const std::string& message) { WriteText(stderr, "vevidav-split: " + message + "\n"); }

std::string Pieces(std::int64_t n) { return std::to_string(n) + (n == 1 ? " piece" : " pieces"); }

std::string Count(std::int64_t n, const char* one, const char* many) {
  std::string text = std::to_string(n);
  text += ' ';
  text += n == 1 ? one : many;
  return text;
}

// How messages name the input.
std::string InputName(const CommandLine& command) {
  return command.from_stdin ? "standard input" : Quoted(command.input);
}

// The folder as a reader wants to see it: absolute, without "." or a trailing separator.
NativePath ShownFolder(const NativePath& dir) {
  std::error_code error;
  NativePath shown = std::filesystem::absolute(dir, error);
  if (error) return dir;
  shown = shown.lexically_normal();
  if (!shown.has_filename() && shown.has_relative_path()) shown = shown.parent_path();
  return shown;
}

// Refuses a folder that is plainly not there before the input is read: every piece would fail.
// Anything less plain is left to the writes, which report the system's reason.
bool CheckOutputFolder(const NativePath& dir) {
  std::error_code error;
  auto status = std::filesystem::status(dir, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    Error("output folder " + Quoted(dir) + " does not exist");
    return false;
  }
  if (!error && status.type() != std::filesystem::file_type::directory) {
    Error("output folder " + Quoted(dir) + " is not a folder");
    return false;
  }
  return true;
}

// A folder as FILE: said plainly before anything is read, where the read would give the system's
// word for it (on Windows "access denied").
bool CheckInputIsAFile(const CommandLine& command) {
  std::error_code error;
  if (command.from_stdin || !std::filesystem::is_directory(command.input, error)) return true;
  Error(Quoted(command.input) + " is a folder, not a file");
  return false;
}

std::string Name(const NativePath& path) { return ConsoleText(path.filename()); }

std::string PieceName(const Argument& stem, std::int64_t number) {
  return Name(PiecePath(NativePath(), stem, number));
}

// "实时库存1.txt … 实时库存7.txt", or the one name.
std::string PieceRange(const Argument& stem, std::int64_t first, std::int64_t last) {
  // Built by appending: "a" + b + "c" chains trip a false -Wrestrict in GCC 12 at -O3.
  std::string names = PieceName(stem, first);
  if (last > first) {
    names += ' ';
    names += ConsoleText(NativePath(u8"…"));
    names += ' ';
    names += PieceName(stem, last);
  }
  return names;
}

void Note(const std::string& text) { Error("note: " + text); }

// What the user must know for the outcome to be the whole truth; the exit status stays as it is.
void PrintNotes(const SplitNotes& notes, const Argument& stem, const std::string& folder) {
  if (notes.stale_first > 0) {
    std::string line = PieceRange(stem, notes.stale_first, notes.stale_last);
    bool several = notes.stale_last > notes.stale_first;
    line += " in ";
    line += folder;
    line += several ? " are left from an earlier split, not part of this one: delete them"
                    : " is left from an earlier split, not part of this one: delete it";
    line += " before importing";
    Note(line);
  }
  if (notes.zero_byte_at > 0 && notes.rest_unread) {
    Note("byte " + std::to_string(notes.zero_byte_at) +
         " is a zero byte: the rest was neither read nor split (the input may not be ANSI "
         "text, for example Unicode)");
  } else if (notes.zero_byte_at > 0) {
    std::string line = "byte ";
    line += std::to_string(notes.zero_byte_at);
    line += " is a zero byte: the ";
    line += std::to_string(notes.unsplit_bytes);
    line +=
        " bytes from there to the end were not split (the file may not be ANSI text, for example "
        "Unicode)";
    Note(line);
  }
  if (notes.no_crlf) {
    Note("no CR LF line end in the file (only LF or CR): it was taken as one line");
  }
  if (notes.rejected_crlf > 0) {
    std::string line = std::to_string(notes.rejected_crlf);
    line += notes.rejected_crlf == 1
                ? " CR LF follows a single high byte and was not taken as a line end"
                : " CR LFs follow a single high byte and were not taken as line ends";
    line += ": those lines are joined with the next (the file may be UTF-8)";
    Note(line);
  }
}

// Lines longer than -C allows were not cut: the user must know that some pieces are bigger.
void PrintOversized(const SplitResult& result, const CommandLine& command) {
  if (result.oversized_lines == 0) return;
  bool one = result.oversized_lines == 1;
  std::string line = Count(result.oversized_lines, "line does", "lines do");
  line += " not fit in ";
  line += Count(command.max_bytes, "byte", "bytes");
  line += one ? " with its CR LF" : " with their CR LF";
  if (command.header_lines > 0) line += " and the header";
  line += one ? ": it has a piece of its own, " : ": each has a piece of its own, the first is ";
  line += PieceName(command.stem, result.first_oversized_piece);
  Note(line);
}

// "the header line", "the 2 header lines".
std::string HeaderLines(const CommandLine& command) {
  if (command.header_lines == 1) return "the header line";
  return "the " + std::to_string(command.header_lines) + " header lines";
}

// "up to 500 lines and 1048576 bytes", ", each starting with the header line" when there is one.
std::string Limits(const CommandLine& command, std::int64_t lines_per_piece) {
  std::string limits = "up to ";
  if (lines_per_piece > 0) limits += Count(lines_per_piece, "line", "lines");
  if (lines_per_piece > 0 && command.max_bytes > 0) limits += " and ";
  if (command.max_bytes > 0) limits += Count(command.max_bytes, "byte", "bytes");
  if (command.header_lines > 0) limits += ", each starting with " + HeaderLines(command) + ",";
  return limits;
}

SplitResult SplitInput(const CommandLine& command, const SplitOptions& options) {
  if (!command.from_stdin) return SplitFile(command.input, command.output_dir, options);
  InputFile input;
  SplitResult result;
  if (!input.OpenStandardInput(&result.input_error)) {
    result.input_read = false;
    return result;
  }
  return SplitStream(input, command.output_dir, options);
}

int Split(const CommandLine& command) {
  if (!CheckOutputFolder(command.output_dir) || !CheckInputIsAFile(command)) return kExitFailure;

  // With --verbose the piece lines show the progress; a progress line would break into them.
  ProgressLine progress(IsConsole(stderr) && !command.verbose, stderr);
  CatchInterrupts();
  SplitOptions options;
  options.cancel = &g_cancel;
  // -C alone sets the only limit.
  options.lines_per_piece = command.max_bytes > 0 && !command.lines_given ? 0 : command.lines;
  options.max_piece_bytes = static_cast<std::uint64_t>(command.max_bytes);
  options.header_lines = command.header_lines;
  options.pair_rule = command.encoding == Encoding::kCp936;
  options.stem = command.stem;
  options.progress = [&progress](std::uint64_t done, std::uint64_t total) {
    progress.Update(done, total);
  };
  int stdout_error = 0;
  if (command.verbose) {
    // On the writer thread: nothing else writes to stdout until the split is over. Flushed line
    // by line, so that a script reading a pipe sees each piece as it is finished.
    options.on_piece = [&stdout_error](const PieceInfo& piece) {
      if (stdout_error != 0) return;
      errno = 0;
      if (!WriteText(stdout, ConsoleText(piece.path) + '\t' + std::to_string(piece.lines) + '\t' +
                                 std::to_string(piece.bytes) + '\n') ||
          std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Nobody reads the list any more: the split stops rather than go on unseen.
        stdout_error = errno != 0 ? errno : EIO;
        g_cancel.store(true);
      }
    };
  }
  SplitResult result = SplitInput(command, options);
  progress.Clear();

  std::string folder = ConsoleText(ShownFolder(command.output_dir));
  switch (result.recovered) {
    case Recovered::kNothing:
      break;
    case Recovered::kFinished:
      Error("an earlier split into " + folder + " was stopped after its commit: finished it");
      break;
    case Recovered::kUndone:
      Error("an earlier split into " + folder + " was stopped: undid it, the folder is as before");
      break;
  }
  if (!result.recovery_failure.empty()) {
    Error("an earlier split into " + folder + " was stopped and cannot be finished: " +
          result.recovery_failure + "; nothing split");
    return kExitFailure;
  }
  if (result.folder_busy) {
    Error("another split is writing into " + Quoted(ShownFolder(command.output_dir)) +
          ": try again when it has finished");
    return kExitFailure;
  }
  if (result.folder_unlockable) {
    Error("cannot lock " + Quoted(ShownFolder(command.output_dir)) +
          " against another split: " + result.input_error + "; nothing written");
    return kExitFailure;
  }
  if (!result.name_too_long.empty()) {
    Error("name too long for the file system: " + Quoted(result.name_too_long) +
          "; nothing written");
    return kExitFailure;
  }
  if (!result.device_name.empty()) {
    Error("the piece name " + Quoted(result.device_name.filename()) +
          " is a Windows device; nothing written");
    return kExitFailure;
  }
  if (!result.commit_stopped.empty()) {
    Error("the pieces could not all be put in place: " + result.commit_stopped +
          "; the next split into " + folder + " finishes it");
    return kExitFailure;
  }
  if (result.header_too_long) {
    Error("the header of " + InputName(command) + " is longer than " +
          std::to_string(kMaxHeaderBytes) +
          " bytes: is it a text with CR LF line ends? Nothing written");
    return kExitFailure;
  }
  if (result.Succeeded()) {
    bool said = false;
    if (result.pieces_written == 0) {
      std::string line = "no lines in " + InputName(command);
      if (command.header_lines > 0) line += " beyond " + HeaderLines(command);
      said = Out(line + ": nothing written");
    } else {
      said = Out(Pieces(result.pieces_written) + " of " + Limits(command, options.lines_per_piece) +
                 " written to " + folder + " (" +
                 PieceRange(command.stem, 1, result.pieces_written) + ")");
    }
    if (!said || std::fflush(stdout) != 0 || std::ferror(stdout)) {
      Error(std::string("cannot write to standard output: ") + std::strerror(errno));
      return kExitFailure;
    }
    for (const KeptOriginal& kept : result.kept_originals)
      Error("the original " + Name(kept.piece) + " is kept as " + Name(kept.kept));
    PrintOversized(result, command);
    PrintNotes(result.notes, command.stem, folder);
    return 0;
  }

  if (!result.input_read) Error("cannot read " + InputName(command) + ": " + result.input_error);
  if (stdout_error != 0)
    Error(std::string("cannot write to standard output: ") + std::strerror(stdout_error));
  else if (result.cancelled)
    Error("interrupted");
  if (!result.failure.empty()) Error(result.failure);
  for (const PieceFailure& failure : result.first_failures) {
    Error("cannot write " + Quoted(failure.path) + ": " + failure.reason);
  }
  auto unlisted = result.pieces_failed - static_cast<std::int64_t>(result.first_failures.size());
  if (unlisted > 0) {
    Error(ConsoleText(NativePath(u8"…")) + " and " + std::to_string(unlisted) + " more " +
          (unlisted == 1 ? "piece" : "pieces") + " not written");
  }
  Error("nothing changed in " + folder + ": the split was undone");
  PrintNotes(result.notes, command.stem, folder);
  return result.cancelled && stdout_error == 0 ? kExitInterrupted : kExitFailure;
}

// What the command line knows but the splitter does not do yet: refused, never quietly ignored.
int Run(const std::vector<Argument>& args) {
  CommandLine command = ParseCommandLine(args);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      WriteText(stdout, HelpText());
      return 0;
    case CommandLine::Action::kVersion:
      WriteText(stdout, VersionText());
      return 0;
    case CommandLine::Action::kUsageError:
      Error(command.error);
      WriteText(stderr, "Try 'vevidav-split --help' for more information.\n");
      return kExitUsage;
    case CommandLine::Action::kSplit:
      break;
  }
  return Split(command);
}

}  // namespace
}  // namespace vevidav::cli

// Wide arguments on Windows, so that any file name arrives intact whatever the code page.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  try {
    std::vector<vevidav::cli::Argument> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return vevidav::cli::Run(args);
  } catch (const std::exception& e) {
    vevidav::cli::WriteText(stderr, std::string("vevidav-split: ") + e.what() + "\n");
    return 1;
  }
}
