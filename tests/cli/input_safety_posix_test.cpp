// The user's file against an adversary: whatever ends a split, the input is still under its own
// name, byte for byte, and a program still reading an old piece keeps it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/splitter.h"
#include "tests/cli/cli_test_support.h"

namespace vevidav::testing {
namespace {

std::string ShellQuoted(const NativePath& path) { return "'" + path.native() + "'"; }

bool HasTemporaries(const NativePath& dir) { return !LeftInStaging(dir).empty(); }

class InputSafetyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ProcessResult made = RunProgram({StocklistProgram().native(), "--lines", "200000"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    stock_ = new std::string(std::move(made.out));
  }
  static void TearDownTestSuite() {
    delete stock_;
    stock_ = nullptr;
  }

  InputSafetyTest() { WriteBytes(piece1_, *stock_); }

  static std::string* stock_;
  TempDir dir_;
  NativePath piece1_ = PiecePath(dir_.path(), 1);
};
std::string* InputSafetyTest::stock_ = nullptr;

// SIGKILL at random moments of a split whose input is its own piece 1: the input never leaves
// its name nor changes; the next split clears what the killed ones left and completes.
TEST_F(InputSafetyTest, KilledAtAnyMomentTheInputIsUntouched) {
  const std::vector<NativePath::string_type> split = {
      SplitProgram().native(), "-n", "1000", "-d", dir_.path().native(), piece1_.native()};
  const auto start = std::chrono::steady_clock::now();
  ProcessResult whole = RunProgram(split);
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  const std::string first_piece = ReadBytes(piece1_);
  std::mt19937 random(99);
  for (int round = 0; round < 12; ++round) {
    WriteBytes(piece1_, *stock_);
    // The moment is random, not a wait for anything: the promise holds at every moment.
    const auto moment = std::chrono::microseconds(random() % (took.count() + 1));
    SCOPED_TRACE(moment.count());
    ProcessResult run = RunProgram(split, {}, [&](unsigned long pid) {
      std::this_thread::sleep_for(moment);
      ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    // Piece 1 takes the input's name last of all, in one step: before it, the input is whole.
    const std::string now = ReadBytes(piece1_);
    ASSERT_TRUE(now == *stock_ || now == first_piece) << "exit " << run.exit_code;
    NativePath bak = piece1_;
    bak += ".bak";
    EXPECT_FALSE(std::filesystem::exists(bak));
  }
  ProcessResult again = RunProgram(split);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(ReadBytes(piece1_), first_piece);
  EXPECT_FALSE(HasTemporaries(dir_.path()));
}

// From a stream nothing tells that it is piece 1 (cat 实时库存1.txt | …): no existing piece is
// replaced before the whole stream is split.
TEST_F(InputSafetyTest, KilledWhileSplittingAStreamNoOldPieceIsReplaced) {
  const std::vector<NativePath::string_type> split = {SplitProgram().native(), "-n", "1000", "-d",
                                                      dir_.path().native(),    "-"};
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    const auto moment = std::chrono::microseconds(random() % 400000);
    SCOPED_TRACE(moment.count());
    ProcessResult run = RunProgram(split, *stock_, [&](unsigned long pid) {
      std::this_thread::sleep_for(moment);
      ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    // Only a split that had written every piece may have replaced it.
    if (ReadBytes(piece1_) != *stock_) {
      EXPECT_TRUE(std::filesystem::exists(PiecePath(dir_.path(), 200))) << "exit " << run.exit_code;
      WriteBytes(piece1_, *stock_);
    }
  }
  ProcessResult whole = RunProgram(split, *stock_);
  EXPECT_EQ(whole.exit_code, 0) << whole.err;
  EXPECT_NE(ReadBytes(piece1_), *stock_);
  EXPECT_FALSE(HasTemporaries(dir_.path()));
}

// Ctrl+C and a reader that goes away (--verbose | head) end the split in order: the input as it
// was, no temporary file left, and a status that is not success.
TEST_F(InputSafetyTest, InterruptedTheInputIsUntouchedAndNothingOfOursIsLeft) {
  const std::string split = ShellQuoted(SplitProgram()) + " -n 1000 -d " +
                            ShellQuoted(dir_.path()) + " " + ShellQuoted(piece1_);
  ProcessResult piped =
      RunProgram({"/bin/bash", "-c", "set -o pipefail; " + split + " --verbose | head -2"});
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_NE(piped.err.find("cannot write to standard output"), std::string::npos) << piped.err;
  EXPECT_EQ(ReadBytes(piece1_), *stock_);
  EXPECT_FALSE(HasTemporaries(dir_.path()));

  // SIGINT as soon as the split has started; an early one may find it before its handler is in
  // place, which ends it as a kill would: the input stays whole either way.
  ProcessResult interrupted = RunProgram(
      {SplitProgram().native(), "-n", "1000", "-d", dir_.path().native(), piece1_.native()}, {},
      [](unsigned long pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::kill(static_cast<pid_t>(pid), SIGINT);
      });
  EXPECT_EQ(ReadBytes(piece1_), *stock_);
  if (interrupted.exit_code == 130 && !interrupted.err.empty()) {
    EXPECT_NE(interrupted.err.find("vevidav-split: interrupted"), std::string::npos)
        << interrupted.err;
    EXPECT_FALSE(HasTemporaries(dir_.path()));
  }
}

// A program still reading piece 1 (here the split's own input, through a pipe) keeps its old
// content while the new piece 1 takes the name.
TEST_F(InputSafetyTest, AReaderOfAnOldPieceKeepsIt) {
  ProcessResult run =
      RunProgram({"/bin/sh", "-c",
                  "cat " + ShellQuoted(piece1_) + " | " + ShellQuoted(SplitProgram()) +
                      " -n 1000 -d " + ShellQuoted(dir_.path()) + " -"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Full pieces have no line end after their last line; the last piece ends with one.
  const std::vector<std::string> pieces = ReadPieces(dir_.path());
  std::string joined;
  for (std::size_t k = 0; k < pieces.size(); ++k) joined += (k > 0 ? "\r\n" : "") + pieces[k];
  // A last piece that is a full one leaves out the input's final line end.
  EXPECT_TRUE(joined == *stock_ || joined + "\r\n" == *stock_)
      << "the pieces do not join up to the input";
}

// Names and a header that cannot work are refused before anything is written.
TEST_F(InputSafetyTest, RefusedBeforeAnythingIsWritten) {
  const NativePath out = dir_ / "out";
  std::filesystem::create_directory(out);
  ProcessResult run = RunProgram({SplitProgram().native(), "--stem=" + std::string(250, 's'), "-d",
                                  out.native(), piece1_.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("name too long for the file system: '" + out.native() + "/" +
                         std::string(250, 's')),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(ListDir(out).empty());

  std::string lf_only = *stock_;
  std::erase(lf_only, '\r');
  WriteBytes(dir_ / "lf.txt", lf_only);
  run = RunProgram(
      {SplitProgram().native(), "--header", "-d", out.native(), (dir_ / "lf.txt").native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(
      run.err.find("the header of '" + (dir_ / "lf.txt").native() + "' is longer than 65536 bytes"),
      std::string::npos)
      << run.err;
  EXPECT_TRUE(ListDir(out).empty());
}

}  // namespace
}  // namespace vevidav::testing
