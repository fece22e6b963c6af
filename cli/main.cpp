// vevidav-split: the split of the window's 分割文本 button, for scripts and consoles, with the
// output folder and the line count given on the command line.
#include <atomic>
#include <cerrno>
#include <clocale>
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
#include "cli/output_folder.h"
#include "cli/progress.h"
#include "cli/words.h"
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

// The user's language, chosen once at the start.
Language g_language = Language::kEnglish;

// Every line goes through WriteText, so that a Windows console shows the names' characters.
// Standard output carries only --verbose's list: everything said goes to standard error.
void Tell(const std::string& message) { WriteText(stderr, "vevidav-split: " + message + "\n"); }

// The folder as a reader wants to see it: absolute, without "." or a trailing separator.
NativePath ShownFolder(const NativePath& dir) {
  std::error_code error;
  NativePath shown = std::filesystem::absolute(dir, error);
  if (error) return dir;
  shown = shown.lexically_normal();
  if (!shown.has_filename() && shown.has_relative_path()) shown = shown.parent_path();
  return shown;
}

// Makes the output folder when it is missing; refuses one that is plainly not a folder before
// the input is read: every piece would fail. Anything less plain is left to the writes, which
// report the system's reason.
bool PrepareOutputFolder(const NativePath& dir, OutputFolder* made) {
  std::error_code error;
  auto status = std::filesystem::status(dir, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    if (made->Make(dir, &error)) return true;
    Tell(Words(g_language, Said::kCannotMakeFolder, Quoted(dir),
               ReasonWords(g_language, SystemReason(error.value()))));
    return false;
  }
  if (!error && status.type() != std::filesystem::file_type::directory) {
    Tell(Words(g_language, Said::kNotAFolder, Quoted(dir)));
    return false;
  }
  return true;
}

// A folder as FILE: said plainly before anything is read, where the read would give the system's
// word for it (on Windows "access denied").
bool CheckInputIsAFile(const CommandLine& command) {
  std::error_code error;
  if (command.from_stdin || !std::filesystem::is_directory(command.input, error)) return true;
  Tell(Words(g_language, Said::kInputIsAFolder, Quoted(command.input)));
  return false;
}

SplitResult SplitInput(const CommandLine& command, const SplitOptions& options) {
  if (!command.from_stdin) return SplitFile(command.input, command.output_dir, options);
  InputFile input;
  SplitResult result;
  Reason reason;
  if (!input.OpenStandardInput(&reason)) {
    result.End(Ending::kInputUnreadable, std::move(reason));
    return result;
  }
  return SplitStream(input, command.output_dir, options);
}

int Split(const CommandLine& command) {
  OutputFolder made_folder;
  if (!CheckInputIsAFile(command) || !PrepareOutputFolder(command.output_dir, &made_folder))
    return kExitFailure;

  // With --verbose the piece lines show the progress; a progress line would break into them.
  ProgressLine progress(IsConsole(stderr) && !command.verbose && !command.quiet, stderr);
  CatchInterrupts();
  SplitOptions options;
  options.cancel = &g_cancel;
  // -C alone sets the only limit.
  options.lines_per_piece = command.max_bytes > 0 && !command.lines_given ? 0 : command.lines;
  options.max_piece_bytes = static_cast<std::uint64_t>(command.max_bytes);
  options.header_lines = command.header_lines;
  options.pair_rule = command.encoding == Encoding::kCp936;
  static_cast<PieceNaming&>(options) = command.naming;
  // The commands share our standard output and error and get Ctrl+C with us (one process group).
  options.filter = command.filter;
  options.lf_line_ends = command.lf_line_ends;
  options.keep_line_ends = command.keep_line_ends;
  options.chunks = command.chunks;
  options.strict = command.strict;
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
        stdout_error = LastSystemError();
        if (stdout_error == 0) stdout_error = errno != 0 ? errno : EIO;
        g_cancel.store(true);
      }
    };
  }
  SplitResult result = SplitInput(command, options);
  progress.Clear();
  // A split that changed nothing leaves no folder made for it either; one that found another
  // split in it (which made it the same moment) leaves it to that one.
  if (!result.Succeeded() && result.ending != Ending::kCommitStopped &&
      result.ending != Ending::kFolderBusy)
    made_folder.TakeBack();

  SplitContext context;
  context.input =
      command.from_stdin ? Words(g_language, Said::kStandardInput) : Quoted(command.input);
  context.folder = ConsoleText(ShownFolder(command.output_dir));
  context.quoted_folder = Quoted(ShownFolder(command.output_dir));
  context.naming = command.naming;
  context.quiet = command.quiet;
  context.lines_per_piece = options.lines_per_piece;
  context.max_bytes = command.max_bytes;
  context.header_lines = command.header_lines;
  context.filter = !command.filter.empty();
  context.lf_line_ends = command.lf_line_ends;
  context.chunks = command.chunks;
  const Reason stdout_reason = SystemReason(stdout_error);
  SplitLines lines =
      DescribeSplit(g_language, result, context, stdout_error != 0 ? &stdout_reason : nullptr);
  for (const std::string& line : lines.summary) Tell(line);
  for (const std::string& line : lines.err) Tell(line);
  if (result.Succeeded()) return 0;
  // Ctrl+C reaches a piece's command too, which may end first and fail the split.
  const bool interrupted = result.ending == Ending::kCancelled || g_cancel.load();
  return interrupted && stdout_error == 0 ? kExitInterrupted : kExitFailure;
}

// What the command line knows but the splitter does not do yet: refused, never quietly ignored.
int Run(const std::vector<Argument>& args) {
#ifndef _WIN32
  // The user's locale for the messages and the C library's reasons; numbers stay as C writes
  // them, since scripts read them.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
#endif
  g_language = UserLanguage();
  CommandLine command = ParseCommandLine(args);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      WriteText(stdout, HelpText(g_language));
      return 0;
    case CommandLine::Action::kVersion:
      WriteText(stdout, VersionText(g_language));
      return 0;
    case CommandLine::Action::kUsageError:
      Tell(UsageWords(g_language, command.error));
      WriteText(stderr, Words(g_language, Said::kTryHelp) + "\n");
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
