// vevidav-split on Linux: the progress line on a terminal and a full device.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/splitter.h"
#include "tests/cli/cli_test_support.h"

namespace vevidav::testing {
namespace {

using namespace std::string_literals;

std::string ShellQuoted(const NativePath& path) { return "'" + path.native() + "'"; }

class VevidavSplitPosixTest : public ::testing::Test {
 protected:
  VevidavSplitPosixTest() : out_(dir_ / u8"输出 目录") { std::filesystem::create_directory(out_); }

  // A job that takes a while: the input comes through a pipe, its last line after a pause.
  std::string SlowSplit() const {
    return "(printf 'a\\r\\nb\\r\\n'; sleep 1.5; printf 'c\\r\\n') | " +
           ShellQuoted(SplitProgram()) + " -n 1 -d " + ShellQuoted(out_) + " /dev/stdin";
  }

  void ExpectPieces() {
    EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a");
    EXPECT_EQ(ReadBytes(PiecePath(out_, 2)), "b");
    EXPECT_EQ(ReadBytes(PiecePath(out_, 3)), "c");
  }

  TempDir dir_;
  NativePath out_;
};

TEST_F(VevidavSplitPosixTest, ShowsProgressOnATerminalAndClearsIt) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) for a terminal";
  // script(1) runs the command with a pseudo-terminal as its standard output and error.
  ProcessResult run = RunProgram({"/usr/bin/script", "-qec", SlowSplit(), "/dev/null"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  ExpectPieces();
  // The terminal shows standard output and error alike.
  std::string summary = "vevidav-split: 3 pieces of up to 1 line written to " + out_.native();
  std::size_t at = run.out.find(summary);
  ASSERT_NE(at, std::string::npos) << run.out;
  std::string before = run.out.substr(0, at);
  // "\r      <bytes>  <speed>" then "\r<blanks>\r" right before the summary.
  EXPECT_EQ(before.rfind('\r', 0), 0u) << before;
  EXPECT_NE(before.find("B/s"), std::string::npos) << before;
  ASSERT_GE(before.size(), 2u);
  EXPECT_EQ(before.back(), '\r');
  std::size_t blank_start = before.rfind('\r', before.size() - 2) + 1;
  std::string blanks = before.substr(blank_start, before.size() - 1 - blank_start);
  EXPECT_EQ(blanks, std::string(blanks.size(), ' ')) << before;
  std::size_t line_end = before.find('\r', 1);
  EXPECT_GE(blanks.size(), line_end - 1) << "blanks all of the last progress line: " << before;
}

TEST_F(VevidavSplitPosixTest, ShowsNoProgressWhenStandardErrorIsAPipe) {
  ProcessResult run = RunProgram({"/bin/sh", "-c", SlowSplit()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "vevidav-split: 3 pieces of up to 1 line written to " + out_.native() + " (" +
                         PieceName(1) + " " + Shown(NativePath(u8"…")) + " " + PieceName(3) +
                         ")\n");
  ExpectPieces();
}

// A file size limit makes the write fail part-way, as a full disk does. It holds the split's
// record (at least 32 KiB: ulimit counts 512- or 1024-byte blocks), not the long line.
TEST_F(VevidavSplitPosixTest, ReportsAFailedWrite) {
  NativePath input = dir_ / "in.txt";
  WriteBytes(input, std::string(100000, 'x') + "\r\nb\r\n");
  WriteBytes(PiecePath(out_, 2), "old 2");
  const FolderState before = ReadFolder(out_);
  ProcessResult run =
      RunProgram({"/bin/sh", "-c",
                  "trap '' XFSZ; ulimit -f 64; exec " + ShellQuoted(SplitProgram()) + " -n1 -d " +
                      ShellQuoted(out_) + " " + ShellQuoted(input)});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: cannot write '" + PiecePath(out_, 1).native() +
                         "': File too large\nvevidav-split: nothing changed in " + out_.native() +
                         ": the split was undone\n");
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// A FIFO under a piece's name (nobody reads it): refused at once, not waited on.
TEST_F(VevidavSplitPosixTest, RefusesAFifoAsAPiece) {
  NativePath input = dir_ / "in.txt";
  WriteBytes(input, "a\r\nb\r\n");
  ASSERT_EQ(mkfifo(PiecePath(out_, 1).c_str(), 0666), 0);
  ProcessResult run = RunProgram({SplitProgram(), "-n1", "-d", out_.native(), input.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vevidav-split: cannot write '" + PiecePath(out_, 1).native() +
                         "': Not a regular file\nvevidav-split: nothing changed in " +
                         out_.native() + ": the split was undone\n");
  EXPECT_TRUE(FolderAsBefore(out_, {{PiecePath(NativePath(), 1), "<fifo>"}}));
}

// The size of a sysfs file is a page whatever it holds: like a file cut short while it is read.
TEST_F(VevidavSplitPosixTest, ReportsAnInputThatEndsBeforeItsSize) {
  const std::string input = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (!std::filesystem::is_regular_file(input) || std::filesystem::file_size(input) == 0)
    GTEST_SKIP() << "no sysfs file here";
  ProcessResult run = RunProgram({SplitProgram(), "-d", out_.native(), input});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vevidav-split: cannot read '" + input +
                         "': the file changed while it was being read\nvevidav-split: nothing "
                         "changed in " +
                         out_.native() + ": the split was undone\n");
  EXPECT_TRUE(FolderAsBefore(out_, {}));
}

// A stream is not read past the zero byte that ends its text: one that never ends (/dev/zero)
// is split at once, and the note says the rest was not read. Its unread rest may be what was in
// the pieces it replaces, so their originals are kept (the second run, into the same folder).
TEST_F(VevidavSplitPosixTest, ReadingStopsAtTheZeroByteOfAStream) {
  const std::string note =
      "vevidav-split: note: byte 5 is a zero byte: the rest was neither read nor split (the input "
      "may not be ANSI text, for example Unicode)\n";
  std::string kept;
  for (int k : {1, 2}) {
    kept +=
        "vevidav-split: the original " + PieceName(k) + " is kept as " + PieceName(k) + ".bak\n";
  }
  for (const std::string& source :
       {"printf 'a\\r\\nb\\000cd'"s, "{ printf 'a\\r\\nb'; cat /dev/zero 2>/dev/null; }"s}) {
    SCOPED_TRACE(source);
    const bool replaces = std::filesystem::exists(PiecePath(out_, 1));
    ProcessResult run = RunProgram(
        {"/bin/sh", "-c",
         source + " | " + ShellQuoted(SplitProgram()) + " -n 1 -d " + ShellQuoted(out_) + " -"},
        {}, {}, std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "vevidav-split: 2 pieces of up to 1 line written to " + out_.native() +
                           " (" + PieceName(1) + " " + Shown(NativePath(u8"…")) + " " +
                           PieceName(2) + ")\n" + (replaces ? kept : "") + note);
    EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a");
    EXPECT_EQ(ReadBytes(PiecePath(out_, 2)), "b");
  }
  EXPECT_EQ(ReadBytes(out_ / (PieceName(1) + ".bak")), "a");
  EXPECT_EQ(ReadBytes(out_ / (PieceName(2) + ".bak")), "b");
  ProcessResult run = RunProgram({SplitProgram(), "-d", out_.native(), "/dev/zero"}, {}, {},
                                 std::chrono::seconds(20));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find("byte 1 is a zero byte: the rest was neither read nor split"),
            std::string::npos)
      << run.err;
}

// A script reads the pieces' names off standard output, whatever else is said: the notes and the
// summary go to standard error.
TEST_F(VevidavSplitPosixTest, VerboseListIsAllThatAPipelineReads) {
  const NativePath input = dir_ / "in.txt";
  WriteBytes(input, "a\nb\r\nc\r\nd");
  WriteBytes(out_ / u8"实时库存04.csv", "stale");  // a note about it
  ProcessResult run = RunProgram(
      {"/bin/sh", "-c",
       ShellQuoted(SplitProgram()) + " --verbose -n 1 -a 2 --extension=.csv -d " +
           ShellQuoted(out_) + " " + ShellQuoted(input) +
           " | cut -f1 | while IFS= read -r piece; do gzip -c \"$piece\" | gzip -dc; echo '|'; "
           "done"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "a\nb|\nc|\nd|\n");
  EXPECT_NE(run.err.find("vevidav-split: 3 pieces of up to 1 line written to "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("vevidav-split: note: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vevidav::testing
