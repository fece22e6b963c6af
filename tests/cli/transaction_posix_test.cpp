// The split as a transaction, tried as an adversary would: killed at random moments, fed streams
// that are pieces themselves, pieces that cannot be replaced, a list that grows while it is read,
// and a Windows split (under Wine) writing into the same folder.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/splitter.h"
#include "tests/cli/cli_test_support.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

std::string ShellQuoted(const NativePath& path) { return "'" + path.native() + "'"; }

// Every file of the folder but our own staging folder, by name, with its bytes.
std::map<NativePath, std::string> Contents(const NativePath& dir) {
  std::map<NativePath, std::string> folder;
  for (const NativePath& name : ListDir(dir))
    folder[name] = fs::is_directory(dir / name) ? "<folder>" : ReadBytes(dir / name);
  return folder;
}

std::vector<NativePath::string_type> Split(const NativePath& dir, const std::string& input) {
  return {SplitProgram().native(), "-n", "50", "-d", dir.native(), input};
}

class KilledSplitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* seed : {"1", "2"}) {
      ProcessResult made =
          RunProgram({StocklistProgram().native(), "--lines", "50000", "--seed", seed});
      ASSERT_EQ(made.exit_code, 0) << made.err;
      lists_.push_back(std::move(made.out));
    }
  }
  static std::vector<std::string> lists_;
  TempDir dir_;
};
std::vector<std::string> KilledSplitTest::lists_;

// SIGKILL at random moments of a split into a folder of a thousand pieces of another list (and
// into an empty one): after the next split, of nothing at all, the folder is all old or all new.
TEST_F(KilledSplitTest, AfterTheNextSplitEveryTrialIsAllOldOrAllNew) {
  const NativePath old_list = dir_ / "old.txt", new_list = dir_ / "new.txt";
  WriteBytes(old_list, lists_[0]);
  WriteBytes(new_list, lists_[1]);
  struct Trial {
    const char* name;
    bool filled;
    bool stream;
  };
  for (const Trial& trial :
       {Trial{"stream re-split", true, true}, Trial{"file re-split", true, false},
        Trial{"first split", false, false}}) {
    SCOPED_TRACE(trial.name);
    const NativePath out = dir_ / "out";
    const NativePath before_dir = dir_ / "before", after_dir = dir_ / "after";
    for (const NativePath& d : {out, before_dir, after_dir}) {
      fs::remove_all(d);
      fs::create_directory(d);
    }
    WriteBytes(out / "~vevidav-1.tmp", "the user's own");
    if (trial.filled) {
      ASSERT_EQ(RunProgram(Split(out, old_list.native())).exit_code, 0);
      ASSERT_EQ(RunProgram(Split(before_dir, old_list.native())).exit_code, 0);
    }
    WriteBytes(before_dir / "~vevidav-1.tmp", "the user's own");
    fs::copy(before_dir, after_dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto start = std::chrono::steady_clock::now();
    ProcessResult whole = trial.stream ? RunProgram(Split(after_dir, "-"), lists_[1])
                                       : RunProgram(Split(after_dir, new_list.native()));
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    const auto took = std::chrono::steady_clock::now() - start;
    const auto before = Contents(before_dir), after = Contents(after_dir);
    ASSERT_EQ(Contents(out), before);

    std::mt19937 random(5);
    for (int round = 0; round < 4; ++round) {
      // The moment is random, not a wait for anything: the promise holds at every moment.
      const auto moment = std::chrono::microseconds(
          random() % (std::chrono::duration_cast<std::chrono::microseconds>(took).count() + 1));
      SCOPED_TRACE(moment.count());
      auto kill = [&](unsigned long pid) {
        std::this_thread::sleep_for(moment);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
      };
      if (trial.stream) {
        RunProgram(Split(out, "-"), lists_[1], kill);
      } else {
        RunProgram(Split(out, new_list.native()), {}, kill);
      }
      ProcessResult next = RunProgram(Split(out, "-"), "");
      ASSERT_EQ(next.exit_code, 0) << next.err;
      const auto now = Contents(out);
      ASSERT_TRUE(now == before || now == after);
      EXPECT_EQ(LeftInStaging(out), std::vector<NativePath>{});
      // Back to the start for the next round.
      if (now == after) {
        fs::remove_all(out);
        fs::copy(before_dir, out, fs::copy_options::recursive);
      }
    }
  }
}

struct StreamCase {
  const char* name;
  std::function<void(const NativePath& dir)> prepare;
  std::string command;  // %S the splitter, %D the folder, %1 piece 1's path, %I the input file
  int exit_code;
  // The folder after, beside the pieces' own contents: names that must hold given bytes.
  std::map<std::string, std::string> holds;
  std::string says;  // a text stderr must hold
};

std::string Expand(std::string command, const NativePath& dir) {
  auto replace = [&](const std::string& what, const std::string& with) {
    for (std::size_t at; (at = command.find(what)) != std::string::npos;)
      command.replace(at, what.size(), with);
  };
  replace("%S", ShellQuoted(SplitProgram()));
  replace("%D", ShellQuoted(dir));
  replace("%1", ShellQuoted(PiecePath(dir, 1)));
  replace("%I", ShellQuoted(dir / "~vevidav-notes.tmp"));
  return command;
}

const std::string kPiece1 = "1\r\n2\r\n3\r\n4\0rest"s;

const StreamCase kStreamCases[] = {
    // A piece read back through a pipe, ending at a zero byte: its bytes after it are kept.
    {"PieceThroughAPipeEndingAtAZeroByte",
     [](const NativePath& dir) {
       WriteBytes(PiecePath(dir, 1), kPiece1);
       WriteBytes(PiecePath(dir, 2), "old 2");
     },
     "cat %1 | %S -n 2 -d %D -",
     0,
     {{U8(u8"实时库存1.txt.bak"), kPiece1},
      {U8(u8"实时库存2.txt.bak"), "old 2"},
      {U8(u8"实时库存1.txt"), "1\r\n2"},
      {U8(u8"实时库存2.txt"), "3\r\n4"}},
     U8(u8"the original 实时库存1.txt is kept as 实时库存1.txt.bak")},
    // The line read before the split is in no piece: the original is kept.
    {"StandardInputReadInPartBefore",
     [](const NativePath& dir) { WriteBytes(PiecePath(dir, 1), "h\r\n1\r\n2\r\n"); },
     "{ read -r h; %S -n 2 -d %D -; } < %1",
     0,
     {{U8(u8"实时库存1.txt.bak"), "h\r\n1\r\n2\r\n"}, {U8(u8"实时库存1.txt"), "1\r\n2"}},
     U8(u8"the original 实时库存1.txt is kept as 实时库存1.txt.bak")},
    // A piece that cannot be replaced is found before any old file is touched.
    {"StreamWithAPieceThatIsAFolder",
     [](const NativePath& dir) {
       WriteBytes(PiecePath(dir, 1), "1\r\n2\r\n3\r\n4\r\n");
       fs::create_directory(PiecePath(dir, 2));
     },
     "cat %1 | %S -n 2 -d %D -",
     1,
     {{U8(u8"实时库存1.txt"), "1\r\n2\r\n3\r\n4\r\n"}},
     "nothing changed in "},
    // Names that only look like ours are the user's, the input among them.
    {"LookAlikeNamesAreTheUsers",
     [](const NativePath& dir) {
       WriteBytes(dir / "~vevidav-notes.tmp", "a\r\nb\r\n");
       WriteBytes(dir / "~vevidav.lock", "mine");
     },
     "%S -n 1 -d %D %I",
     0,
     {{"~vevidav-notes.tmp", "a\r\nb\r\n"},
      {"~vevidav.lock", "mine"},
      {U8(u8"实时库存1.txt"), "a"}},
     "2 pieces"},
    // The note on pieces left from before never names the input, which holds unsplit bytes.
    {"StaleNoteStopsBeforeTheInput",
     [](const NativePath& dir) {
       for (int k : {2, 3, 4}) WriteBytes(PiecePath(dir, k), "old");
       WriteBytes(PiecePath(dir, 5), "a\r\nb\0rest"s);
     },
     "%S -d %D " + std::string("%D/") + U8(u8"实时库存5.txt"),
     0,
     {{U8(u8"实时库存5.txt"), "a\r\nb\0rest"s}, {U8(u8"实时库存1.txt"), "a\r\nb\r\n"}},
     U8(u8"实时库存2.txt … 实时库存4.txt in ")},
    {"DeviceStem", [](const NativePath&) {}, "%S --stem=com -d %D -", 2, {}, "device names"},
};

class StreamCaseTest : public ::testing::TestWithParam<StreamCase> {
 protected:
  TempDir dir_;
};

TEST_P(StreamCaseTest, KeepsEveryByteUnderANameItTells) {
  const StreamCase& c = GetParam();
  c.prepare(dir_.path());
  ProcessResult run = RunProgram({"/bin/bash", "-c", Expand(c.command, dir_.path())});
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_TRUE(run.err.find(c.says) != std::string::npos ||
              run.out.find(c.says) != std::string::npos)
      << run.out << run.err;
  for (const auto& [name, bytes] : c.holds)
    EXPECT_EQ(ReadBytes(dir_ / NativePath(name)), bytes) << name;
  EXPECT_EQ(LeftInStaging(dir_.path()), std::vector<NativePath>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamCaseTest, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list still being appended to while it is read is split as no version of it ever was: the
// split is undone.
TEST(SplitOfAGrowingFile, IsUndone) {
  TempDir dir;
  const NativePath input = dir / "list.txt", out = dir / "out";
  fs::create_directory(out);
  WriteBytes(PiecePath(out, 1), "old");
  WriteBytes(input, "1\r\n2\r\n3\r\n4\r\n");
  bool appended = false;
  SplitResult result =
      SplitReadingThrough(input, out, Options(1, 4),
                          [&](InputFile& file, char* buffer, std::size_t size, Reason* reason) {
                            std::int64_t got = file.Read(buffer, size, reason);
                            if (!appended) {
                              appended = true;
                              std::string all = ReadBytes(input);
                              WriteBytes(input, all + "5\r\n");
                            }
                            return got;
                          });
  EXPECT_EQ(result.ending, Ending::kInputChanged);
  EXPECT_EQ(Contents(out), (std::map<NativePath, std::string>{{PiecePath({}, 1), "old"}}));
  EXPECT_EQ(LeftInStaging(out), std::vector<NativePath>{});
}

// The Linux splitter and the Windows one (under Wine, as over a shared folder) never write one
// folder at once. Runs when the test command gives the 32-bit exe (VEVIDAV_WIN32_SPLIT).
TEST(SplitLockAcrossSystems, TheSecondIsRefusedEitherWay) {
  const char* exe = std::getenv("VEVIDAV_WIN32_SPLIT");
  if (exe == nullptr || !fs::exists(exe)) GTEST_SKIP() << "VEVIDAV_WIN32_SPLIT is not set";
  TempDir dir;
  const NativePath out = dir / "out";
  fs::create_directory(out);
  WriteBytes(dir / "in.txt", "a\r\nb\r\n");
  const std::string wine_out = "Z:" + out.native();

  // Linux holds it: the Windows split is refused.
  Reason reason;
  ASSERT_TRUE(MakeHiddenFolder(StagingFolder(out), &reason)) << reason;
  {
    FolderLock lock;
    ASSERT_EQ(lock.Lock(LockPath(out)), FolderLock::Outcome::kHeld);
    ProcessResult run = RunProgram(
        {"/usr/bin/wine", exe, "-n", "1", "-d", wine_out, "Z:" + (dir / "in.txt").native()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("another split is writing"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(PiecePath(out, 1)));
  }

  // Windows holds it while it waits for its standard input: the Linux split is refused.
  const NativePath fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  bool refused = false;
  ProcessResult held = RunProgram(
      {"/bin/sh", "-c",
       "exec wine '" + std::string(exe) + "' -d '" + wine_out + "' - < " + ShellQuoted(fifo)},
      {}, [&](unsigned long) {
        // Opened for reading and writing, the FIFO does not wait for the other end.
        int writer = ::open(fifo.c_str(), O_RDWR);
        const auto deadline = std::chrono::steady_clock::now() + kProcessDeadline / 2;
        while (!refused && std::chrono::steady_clock::now() < deadline) {
          ProcessResult run = RunProgram(
              {SplitProgram().native(), "-n", "1", "-d", out.native(), (dir / "in.txt").native()});
          refused =
              run.exit_code == 1 && run.err.find("another split is writing") != std::string::npos;
          if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(writer);
      });
  EXPECT_TRUE(refused) << "the Linux split was never refused while the Windows one held the folder";
  EXPECT_EQ(held.exit_code, 0) << held.err;
}

}  // namespace
}  // namespace vevidav::testing
