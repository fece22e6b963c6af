// vevidav-split in a Windows console: what a user reads there, as the console's screen holds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace vevidav::testing {
namespace {

constexpr wchar_t kCommandVariable[] = L"VEVIDAV_TEST_CONSOLE_COMMAND";
// Wide enough that no line of these runs wraps, whatever the temporary folder's path.
constexpr SHORT kScreenWidth = 400;
constexpr SHORT kScreenHeight = 100;
constexpr DWORD kCommandDeadlineMs = 60000;  // under the test's own deadline for this child
constexpr int kNoConsole = 201;
constexpr int kNotStarted = 202;
constexpr int kStillRunning = 203;

std::wstring FromCodePage(UINT code_page, const std::string& bytes) {
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Runs the command line in kCommandVariable in a console of its own, as a user's console
// window would, and reports the screen's rows (UTF-8, trailing blanks cut, up to the last row
// with text), one a line, on the output this child was started with. Its exit status is the
// command's.
VEVIDAV_CHILD(console_screen) {
  HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  FreeConsole();
  if (!AllocConsole()) return kNoConsole;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE keyboard =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE || keyboard == INVALID_HANDLE_VALUE) return kNoConsole;
  SetConsoleScreenBufferSize(screen, COORD{kScreenWidth, kScreenHeight});
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return kNoConsole;

  std::wstring command(32768, L'\0');
  command.resize(GetEnvironmentVariableW(kCommandVariable, command.data(), 32768));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = keyboard;
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return kNotStarted;
  }
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, kCommandDeadlineMs) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    return kStillRunning;
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);

  std::vector<std::wstring> rows;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read);
    row.resize(read);
    row.erase(row.find_last_not_of(L' ') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::wstring& row : rows) text += Utf8(row) + "\n";
  DWORD written = 0;
  WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return static_cast<int>(exit_code);
}

struct ConsoleCase {
  const char* name;
  std::vector<std::string> args;  // UTF-8
  int exit_code;
  std::string shown;  // UTF-8: what the console must show, Chinese in it
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleTest : public ::testing::TestWithParam<ConsoleCase> {
 protected:
  ConsoleTest() : cwd_(dir_.path()) {
    WriteBytes(dir_ / u8"库存.txt", "a\r\nb\r\n");
    WriteBytes(dir_ / u8"清单.txt", "a\nb\n");
    std::filesystem::create_directory(dir_ / u8"目录");
  }

  TempDir dir_;
  CurrentFolder cwd_;
};

// The console shows the characters that the bytes written to a file or a pipe stand for in the
// ANSI code page: never each byte of a double-byte character as a character of its own.
TEST_P(ConsoleTest, ShowsTheCharactersThatAFileGetsAsBytes) {
  const ConsoleCase& c = GetParam();
  std::vector<cli::Argument> args;
  for (const std::string& a : c.args) args.push_back(Arg(a));

  std::wstring command = L"\"" + SplitProgram().native() + L"\"";
  for (const cli::Argument& a : args) command += L" \"" + a + L"\"";
  ASSERT_TRUE(SetEnvironmentVariableW(kCommandVariable, command.c_str()));
  ProcessResult console = RunChild("console_screen");
  SetEnvironmentVariableW(kCommandVariable, nullptr);
  ASSERT_NE(console.exit_code, kNoConsole) << "no console could be made and read";
  ASSERT_NE(console.exit_code, kNotStarted) << "vevidav-split did not start in the console";
  ASSERT_NE(console.exit_code, kStillRunning)
      << "vevidav-split did not end within " << kCommandDeadlineMs << " ms in the console";
  EXPECT_EQ(console.exit_code, c.exit_code) << console.out;
  EXPECT_NE(console.out.find(c.shown), std::string::npos)
      << "not on the screen: " << c.shown << "\nthe screen:\n"
      << console.out;

  ProcessResult piped = RunWithArgs(SplitProgram(), args);
  EXPECT_EQ(piped.exit_code, c.exit_code);
  std::vector<std::string> expected;
  for (const std::string& line : SplitLines(piped.out + piped.err)) {
    std::string row = Utf8(FromCodePage(CP_ACP, line));
    row.erase(row.find_last_not_of(' ') + 1);
    expected.push_back(row);
  }
  EXPECT_EQ(SplitLines(console.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ConsoleTest,
    ::testing::Values(
        ConsoleCase{"summary", {"-n", "1", "库存.txt"}, 0, "(实时库存1.txt … 实时库存2.txt)\n"},
        ConsoleCase{"unreadable_file",
                    {"没有的文件.txt"},
                    1,
                    "vevidav-split: cannot read '没有的文件.txt': "},
        ConsoleCase{
            "folder_as_file", {"目录"}, 1, "vevidav-split: '目录' is a folder, not a file\n"},
        ConsoleCase{"help", {"--help"}, 0, "  DIR\\实时库存1.txt, DIR\\实时库存2.txt, ...\n"},
        ConsoleCase{
            "eol_lf", {"--eol=lf", "-n1", "清单.txt"}, 0, "(实时库存1.txt … 实时库存2.txt)\n"},
        ConsoleCase{"keep_line_ends",
                    {"--keep-line-ends", "-n", "1", "库存.txt"},
                    0,
                    "(实时库存1.txt … 实时库存2.txt)\n"},
        ConsoleCase{"chunks", {"--chunks=2", "库存.txt"}, 0, "2 pieces of about equal size"},
        ConsoleCase{"strict",
                    {"--strict", "清单.txt"},
                    1,
                    "vevidav-split: refused with --strict: no CR LF line end in the file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vevidav::testing
