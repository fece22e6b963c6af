// vevidav-split in the user's language, end to end.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/words.h"
#include "tests/cli/cli_test_support.h"

namespace vevidav::cli {
namespace {

using ::vevidav::testing::ProcessResult;
using ::vevidav::testing::TempDir;
using ::vevidav::testing::WriteBytes;

// A text of the tables (UTF-8 here) as the program writes it: the ANSI code page on Windows.
std::string Shown(const std::string& utf8) {
  return ConsoleText(NativePath(std::u8string(utf8.begin(), utf8.end())));
}

ProcessResult Split(const std::vector<std::string>& args, const std::string& input = {}) {
  std::vector<Argument> arguments;
  arguments.reserve(args.size());
  for (const std::string& arg : args) arguments.push_back(testing::Arg(arg));
  return testing::RunWithArgs(testing::SplitProgram(), arguments, input);
}

// The program in the language of the environment it is given (ctest runs this test once in each;
// under Wine the UI language comes from the same variables, for the whole process tree): a usage
// error with its hint, a missing file with the system's reason in that language, the summary and
// --help.
TEST(SpeaksTheUsersLanguage, EveryKindOfLine) {
  std::setlocale(LC_ALL, "");
  const Language words = UserLanguage();
  const bool chinese = words == Language::kChinese;
  const char* expected = std::getenv("VEVIDAV_TEST_LANGUAGE");
  ASSERT_NE(expected, nullptr) << "run by ctest, which says which language to expect";
  EXPECT_EQ(chinese, std::string(expected) == "zh");
  TempDir dir;
  const std::string out = testing::Shown(dir.path());
  {
    ProcessResult usage = Split({"-n", "0", "x"});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_EQ(usage.err,
              Shown(chinese ? "vevidav-split: 行数 '0' 无效：请给出 1 到 2147483647 "
                              "之间的整数，只用数字\n请用 'vevidav-split --help' 查看更多信息。\n"
                            : "vevidav-split: invalid number of lines '0': give a whole "
                              "number from 1 to 2147483647, digits only\nTry "
                              "'vevidav-split --help' for more information.\n"));

    ProcessResult missing = Split({"-d", out, out + "/missing.txt"});
    EXPECT_EQ(missing.exit_code, 1);
    const std::string cannot =
        chinese ? Shown("vevidav-split: 无法读取 '") : "vevidav-split: cannot read '";
    EXPECT_EQ(missing.err.rfind(cannot + out, 0), 0u) << missing.err;
#ifndef _WIN32
    // The C library's own words in that language.
    EXPECT_NE(missing.err.find(chinese ? "没有那个文件或目录" : "No such file or directory"),
              std::string::npos)
        << missing.err;
#endif

    WriteBytes(dir / "in.txt", "a\r\nb\r\nc");
    ProcessResult done = Split({"-n", "2", "-d", out, out + "/in.txt"});
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, chinese ? Shown("vevidav-split: 已向 ") + out +
                                      Shown(" 写入 2 个文件，每个最多 2 行（实时库存1.txt … "
                                            "实时库存2.txt）\n")
                                : "vevidav-split: 2 pieces of up to 2 lines written to " + out +
                                      Shown(" (实时库存1.txt … 实时库存2.txt)\n"));

    ProcessResult help = Split({"--help"});
    EXPECT_EQ(help.out, HelpText(words));
    ProcessResult version = Split({"--version"});
    EXPECT_EQ(version.out, VersionText(words));
  }
}

}  // namespace
}  // namespace vevidav::cli
