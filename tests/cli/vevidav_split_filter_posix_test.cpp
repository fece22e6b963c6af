// vevidav-split --filter on Linux: each piece through a real command run by /bin/sh, against the
// model of the pieces it would have written.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/names.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/split_model.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? "'\\''"s : std::string(1, c);
  return quoted + "'";
}

// A stock list in code page 936 from make-stocklist: a header and `lines` rows.
std::string StockList(int lines, const char* seed) {
  ProcessResult made =
      RunProgram({StocklistProgram().native(), "--lines", std::to_string(lines), "--seed", seed});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return made.out;
}

// `argv` run with `input` on its standard input: its standard output.
std::string Through(const std::vector<std::string>& argv, const std::string& input) {
  if (argv.empty()) return input;
  ProcessResult run = RunProgram(argv, input);
  EXPECT_EQ(run.exit_code, 0) << argv[0] << ": " << run.err;
  return run.out;
}

class FilterTest : public ::testing::Test {
 protected:
  FilterTest() { fs::create_directory(out_); }

  ProcessResult Split(const std::vector<std::string>& args) {
    std::vector<std::string> argv{SplitProgram().native()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-d", out_.native(), input_.native()});
    return RunProgram(argv);
  }

  TempDir dir_;
  NativePath input_ = dir_ / "list.txt";
  NativePath out_ = dir_ / u8"输出";
};

// What a command made of each piece, read back, against what it makes of the model's pieces.
struct Command {
  const char* name;
  std::string filter;
  std::string suffix;             // after the piece's name: the file the command made
  std::vector<std::string> read;  // how the made file is read back; empty: as it is
  std::vector<std::string> made;  // what the command makes of a piece's bytes; empty: them
  bool any_bytes;                 // it takes any bytes, not only code page 936 text
};
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

const Command kCommands[] = {
    {"cat", "cat > \"$FILE\"", "", {}, {}, true},
    {"gzip", "gzip > \"$FILE.gz\"", ".gz", {"/bin/gzip", "-dc"}, {}, true},
    {"iconv",
     "iconv -f GBK -t UTF-8 > \"$FILE.utf8\"",
     ".utf8",
     {},
     {"/usr/bin/iconv", "-f", "GBK", "-t", "UTF-8"},
     false},
};

struct Shape {
  std::vector<std::string> args;
  SplitOptions rules;
};
const Shape kShapes[] = {
    {{"-n", "7"}, Rules(7)},
    {{"--header", "-n", "5"}, Rules(5, 0, 1)},
    {{"--encoding=utf-8", "-n", "1"}, Rules(1, 0, 0, false)},
};

class FilterCommandTest : public FilterTest, public ::testing::WithParamInterface<Command> {};

TEST_P(FilterCommandTest, MakesOfEachPieceWhatItMakesOfTheModelsPiece) {
  const Command& c = GetParam();
  std::mt19937 random(20);
  std::vector<std::string> inputs{StockList(40, "3")};
  if (c.any_bytes) inputs.push_back(RandomText(random, 300, true));
  for (const std::string& content : inputs) {
    WriteBytes(input_, content);
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(::testing::PrintToString(shape.args));
      std::vector<std::string> args = shape.args;
      args.push_back("--filter=" + c.filter);
      ProcessResult run = Split(args);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      const std::vector<std::string> pieces = SplitModel(content, shape.rules).Bytes();
      std::vector<NativePath> expected_names;
      for (std::int64_t k = 1; k <= std::ssize(pieces); ++k) {
        const NativePath made = PiecePath(out_, k).native() + c.suffix;
        expected_names.push_back(made.filename());
        std::vector<std::string> read = c.read;
        if (!read.empty()) read.push_back(made.native());
        const std::string got = read.empty() ? ReadBytes(made) : Through(read, "");
        EXPECT_EQ(got, Through(c.made, pieces[static_cast<std::size_t>(k - 1)])) << "piece " << k;
      }
      // Only what the commands made: no piece file, and no folder of our own.
      std::vector<NativePath> names;
      for (const auto& entry : fs::directory_iterator(out_))
        names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
      std::sort(expected_names.begin(), expected_names.end());
      EXPECT_EQ(names, expected_names);
      for (const NativePath& name : names) fs::remove(out_ / name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, FilterCommandTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// FILE names the path each piece would have had (the folder and the stem included), and
// --verbose lists each piece once its command has succeeded.
TEST_F(FilterTest, SetsFileToEachPiecesPathAndListsThePieces) {
  WriteBytes(input_, "a\r\nb\r\nc\r\nd\r\ne");
  const NativePath log = dir_ / "log";
  ProcessResult run =
      Split({"-n", "2", "--stem", "片", "--verbose",
             "--filter=cat > /dev/null; printf '%s\\n' \"$FILE\" >> " + ShellQuoted(log.native())});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string one = (out_ / "片1.txt").native();
  const std::string two = (out_ / "片2.txt").native();
  const std::string three = (out_ / "片3.txt").native();
  EXPECT_EQ(ReadBytes(log), one + "\n" + two + "\n" + three + "\n");
  // Standard output holds only the pieces; the summary is on standard error.
  EXPECT_EQ(run.out, one + "\t2\t4\n" + two + "\t2\t4\n" + three + "\t1\t3\n");
  EXPECT_EQ(run.err,
            "vevidav-split: 3 pieces of up to 2 lines handed to the command (片1.txt … 片3.txt)\n");
}

// The first command that fails stops the split: it is named with its status, no later piece
// goes to a command, and what the earlier commands made stays.
struct Failure {
  const char* name;
  std::string fail;  // run by the command for the second piece
  std::string said;
};
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class FilterFailureTest : public FilterTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FilterFailureTest, StopsAtTheFirstAndNamesItsStatus) {
  const Failure& c = GetParam();
  // Big enough that the piece that fails does not fit in the pipe.
  std::string content;
  for (int i = 0; i < 3; ++i) content += std::string(3 << 20, char('a' + i)) + "\r\n";
  WriteBytes(input_, content);
  const NativePath log = dir_ / "log";
  const std::string filter = "printf '%s\\n' \"$FILE\" >> " + ShellQuoted(log.native()) +
                             "; case $FILE in *2.txt) " + c.fail + ";; esac; cat > \"$FILE\"";
  ProcessResult run = Split({"-n", "1", "--filter=" + filter});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: the command for '" + PiecePath(out_, 2).native() +
                         "' failed: " + c.said +
                         "\nvevidav-split: stopped: 1 piece before went to the command (" +
                         PieceName(1) + "); what it did there is not undone\n");
  EXPECT_EQ(ReadBytes(log),
            PiecePath(out_, 1).native() + "\n" + PiecePath(out_, 2).native() + "\n");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), std::string(3 << 20, 'a'));
  EXPECT_FALSE(fs::exists(PiecePath(out_, 3)));
}

INSTANTIATE_TEST_SUITE_P(Statuses, FilterFailureTest,
                         ::testing::Values(Failure{"exit_3", "exit 3", "it exited with status 3"},
                                           Failure{"exit_after_reading", "cat > /dev/null; exit 1",
                                                   "it exited with status 1"},
                                           Failure{"killed", "kill -9 $$",
                                                   "it was killed by signal 9 (Killed)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A command that stops reading early (or never starts) is no failure unless it fails.
TEST_F(FilterTest, TakesACommandThatReadsLittleOrNothing) {
  std::string content;
  for (int i = 0; i < 4; ++i) content += std::string(2 << 20, 'x') + "\r\n";
  WriteBytes(input_, content);
  for (const char* filter : {"true", "head -c 1 > /dev/null", "exec 0<&-"}) {
    ProcessResult run = Split({"-n", "2", "--filter="s + filter});
    EXPECT_EQ(run.exit_code, 0) << filter << ": " << run.err;
    EXPECT_EQ(run.err, "vevidav-split: 2 pieces of up to 2 lines handed to the command (" +
                           PieceName(1) + " … " + PieceName(2) + ")\n")
        << filter;
  }
}

// Ctrl+C reaches the command too (one process group): the split ends with 130, at once.
TEST_F(FilterTest, EndsWithTheCommandOnCtrlC) {
  WriteBytes(input_, "a\r\nb\r\n");
  const NativePath started = dir_ / "started";
  // RunProgram starts the program in a group of its own: the test interrupts the group as a
  // terminal would.
  const auto begun = std::chrono::steady_clock::now();
  ProcessResult run = RunProgram(
      {SplitProgram().native(), "-n", "1", "-d", out_.native(),
       "--filter=: > " + ShellQuoted(started.native()) + "; exec sleep 60", input_.native()},
      {}, [&](unsigned long pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(-static_cast<pid_t>(pid), SIGINT);
      });
  EXPECT_TRUE(fs::exists(started)) << "the command never started";
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
}

// A GBK list with a header loaded into SQLite piece by piece, as a data pipeline does.
TEST_F(FilterTest, LoadsAListIntoSqlite) {
  if (!fs::exists("/usr/bin/sqlite3"))
    GTEST_SKIP() << "sqlite3 is not installed (./dev.sh setup installs it)";
  const int rows = 2500;
  WriteBytes(input_, StockList(rows + 1, "5"));
  const NativePath db = dir_ / "stock.db";
  ProcessResult made = RunProgram({"/usr/bin/sqlite3", db.native(),
                                   "CREATE TABLE stock(c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, "
                                   "c11);"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ProcessResult run = Split({"--header", "-n", "300",
                             "--filter=sqlite3 -bail " + ShellQuoted(db.native()) +
                                 " '.mode tabs' '.import --skip 1 /dev/stdin stock'"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ProcessResult count =
      RunProgram({"/usr/bin/sqlite3", db.native(), "SELECT count(*) FROM stock;"});
  EXPECT_EQ(count.out, std::to_string(rows) + "\n") << count.err;
}

}  // namespace
}  // namespace vevidav::testing
