// vevidav-split --filter on Windows: each piece through a command run by cmd /c.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/split_model.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;

// The command of these tests: copies its standard input to the file %FILE% names, byte for byte.
VEVIDAV_CHILD(copy_input_to_file) {
  std::wstring file(32768, L'\0');
  file.resize(GetEnvironmentVariableW(L"FILE", file.data(), 32768));
  if (file.empty()) return 2;
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[65536];
  DWORD got = 0;
  int status = 0;
  while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    DWORD put = 0;
    if (!WriteFile(out, buffer, got, &put, nullptr) || put != got) status = 4;
  }
  CloseHandle(out);
  return status;
}

// A stock list in code page 936 with CR LF line ends: 编号,商品名称,数量 then rows.
const std::string kStock =
    "\xB1\xE0\xBA\xC5,\xC9\xCC\xC6\xB7\xC3\xFB\xB3\xC6,\xCA\xFD\xC1\xBF\r\n"
    "1,\xC6\xBB\xB9\xFB,12\r\n"
    "2,\xCF\xE3\xBD\xB6,7\r\n"
    "3,pears,100\r\n"
    "4,\xC6\xBB\xB9\xFB \xCF\xE3\xBD\xB6,3\r\n"
    "5,plums and more plums,45\r\n"
    "6,x,0\r\n"
    "7,\xCF\xE3\xBD\xB6,1";

class FilterTest : public InputAndOutputTest {
 protected:
  FilterTest() { WriteBytes(input_, kStock); }

  ProcessResult Split(const std::vector<std::string>& args) {
    std::vector<cli::Argument> all;
    for (const std::string& a : args) all.push_back(Arg(a));
    all.insert(all.end(), {Arg("-d"), out_.native(), input_.native()});
    return RunWithArgs(SplitProgram(), all);
  }

  // This test executable as the command, copying each piece to %FILE%.
  // (Appended rather than "\"" + ..., which trips a false -Wrestrict in GCC 12 at -O3.)
  static std::string CopyCommand() {
    std::string command(1, '"');
    command += Shown(SelfPath());
    command += "\" --child=copy_input_to_file";
    return command;
  }

  // Writes %FILE% to the end of `log`, then fails with status 3 where a file %FILE%.stop is.
  static std::string LogAndStop(const NativePath& log) {
    std::string command = "--filter=echo %FILE%>>";
    command += '"';
    command += Shown(log);
    command += "\"& if exist \"%FILE%.stop\" exit 3";
    return command;
  }
};

// Through cmd /c, each piece reaches its command byte for byte (CR LF and double-byte characters
// as they are), under the name it would have had, and nothing else is made in the folder.
TEST_F(FilterTest, HandsEachPieceToItsCommandByteForByte) {
  const struct {
    std::vector<std::string> args;
    SplitOptions rules;
  } shapes[] = {{{"-n", "3"}, Rules(3)}, {{"--header", "-n", "2"}, Rules(2, 0, 1)}};
  for (const auto& shape : shapes) {
    std::vector<std::string> args = shape.args;
    args.push_back("--filter=" + CopyCommand());
    ProcessResult run = Split(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadPiecesAlone(out_), SplitModel(kStock, shape.rules).Bytes());
    EXPECT_FALSE(fs::exists(StagingFolder(out_))) << "nothing of ours in the folder";
    for (const auto& entry : fs::directory_iterator(out_)) fs::remove(entry.path());
  }
}

// %FILE% is each piece's path in turn; a failing command stops the split, named with its status.
TEST_F(FilterTest, StopsAtTheFirstCommandThatFails) {
  const NativePath log = dir_ / "log.txt";
  ProcessResult run = Split({"-n", "3", LogAndStop(log), "--verbose"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(log), Shown(PiecePath(out_, 1)) + "\r\n" + Shown(PiecePath(out_, 2)) +
                                "\r\n" + Shown(PiecePath(out_, 3)) + "\r\n");

  fs::remove(log);
  WriteBytes(PiecePath(out_, 2).native() + L".stop", "");
  run = Split({"-n", "3", LogAndStop(log)});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vevidav-split: the command for '" + Shown(PiecePath(out_, 2)) +
                         "' failed: it exited with status 3\nvevidav-split: stopped: 1 piece "
                         "before went to the command (" +
                         PieceName(1) + "); what it did there is not undone\n");
  EXPECT_EQ(ReadBytes(log),
            Shown(PiecePath(out_, 1)) + "\r\n" + Shown(PiecePath(out_, 2)) + "\r\n");
}

// A command that reads nothing of its piece is no failure.
TEST_F(FilterTest, TakesACommandThatReadsNothing) {
  ProcessResult run = Split({"-n", "3", "--filter=rem"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(ListDir(out_).empty());
}

}  // namespace
}  // namespace vevidav::testing
