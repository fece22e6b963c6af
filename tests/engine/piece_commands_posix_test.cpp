// Pieces handed to commands, from the engine: what no command line shows.
#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/splitter.h"
#include "tests/support/support.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;

// A program that leaves SIGPIPE as it is (its default ends the process) still hears of a command
// that stopped reading as a failed write, not as its own end.
VEVIDAV_CHILD(commands_with_sigpipe_default) {
  std::signal(SIGPIPE, SIG_DFL);
  TempDir dir;
  const NativePath input = dir / "in.txt";
  std::string content;
  for (int i = 0; i < 3; ++i) content += std::string(2 << 20, 'x') + "\r\n";
  WriteBytes(input, content);
  SplitOptions options = Options(1);
  options.filter = "head -c 1 > /dev/null";
  const SplitResult result = SplitFile(input, dir.path(), options);
  return result.Succeeded() && result.pieces_written == 3 ? 0 : 1;
}

TEST(PieceCommands, ACommandThatStopsReadingDoesNotEndTheProgram) {
  ProcessResult run = RunChild("commands_with_sigpipe_default");
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

// A read that fails part-way through a piece: its command is ended, not given the end of its
// input as if the part were the whole piece; the earlier piece's command ran to its end.
TEST(PieceCommands, ACommandWhosePieceIsCutShortIsEnded) {
  TempDir dir;
  const NativePath input = dir / "in.txt";
  WriteBytes(input, "first line\r\n" + std::string(1000, 'y') + "\r\nlast\r\n");
  const NativePath log = dir / "log";
  SplitOptions options = Options(1, 64);
  options.filter = "cat > /dev/null && echo \"$FILE\" >> '" + log.native() + "'";
  int reads = 0;
  const SplitResult result = SplitReadingThrough(
      input, dir.path(), options,
      [&](InputFile& file, char* buffer, std::size_t size, Reason* reason) -> std::int64_t {
        if (++reads == 5) {
          *reason = SystemReason(EIO);
          return -1;
        }
        return file.Read(buffer, size, reason);
      });
  EXPECT_EQ(result.ending, Ending::kInputUnreadable);
  EXPECT_EQ(result.pieces_handed, 1);
  EXPECT_EQ(ReadBytes(log), PiecePath(dir.path(), 1).native() + "\n");
  EXPECT_FALSE(fs::exists(StagingFolder(dir.path()))) << "nothing of ours in the folder";
}

}  // namespace
}  // namespace vevidav::testing
