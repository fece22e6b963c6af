#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "engine/splitter.h"
#include "tests/support/support.h"

namespace vevidav {
namespace {

using ::vevidav::testing::FolderAsBefore;
using ::vevidav::testing::FolderState;
using ::vevidav::testing::Options;
using ::vevidav::testing::ReadBytes;
using ::vevidav::testing::ReadFolder;
using ::vevidav::testing::TempDir;
using ::vevidav::testing::WriteBytes;

namespace fs = std::filesystem;

// Files may grow only to a few bytes for a scope, as on a disk that is nearly full; the signal
// that would end the process is ignored, so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

// The limit holds the split's record with room to spare, but not the long line.
TEST(SplitterOnPosix, PieceThatCannotBeWrittenInFullIsAFailure) {
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteBytes(PiecePath(dir / "out", 3), "old 3");
  const FolderState before = ReadFolder(dir / "out");
  const std::string long_line(100000, 'x');
  WriteBytes(dir / "in", "a\r\n" + long_line + "\r\nc");
  SplitResult result;
  {
    FileSizeLimit limit(50000);
    result = SplitFile(dir / "in", dir / "out", Options(1));
  }
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_EQ(result.pieces_failed, 1);
  ASSERT_EQ(result.first_failures.size(), 1u);
  EXPECT_EQ(result.first_failures[0].path, PiecePath(dir / "out", 2));
  EXPECT_EQ(result.first_failures[0].reason, SystemReason(EFBIG));
  // Neither the piece cut short nor the whole ones around it stay; the old piece 3 does.
  EXPECT_TRUE(FolderAsBefore(dir / "out", before));
}

// The record fills the limit part-way through the split (its second batch of piece names): the
// piece then being started is listed, with the record named as what could not be written, and
// the split is undone.
TEST(SplitterOnPosix, RecordThatCannotBeWrittenIsNamedAgainstThePiece) {
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteBytes(PiecePath(dir / "out", 70), "old 70");
  const FolderState before = ReadFolder(dir / "out");
  std::string input;
  for (int k = 0; k < 100; ++k) input += "a\r\n";
  WriteBytes(dir / "in", input);
  SplitResult result;
  {
    FileSizeLimit limit(5600);
    result = SplitFile(dir / "in", dir / "out", Options(1));
  }
  EXPECT_EQ(result.ending, Ending::kPiecesFailed);
  // The pieces after it that were cut before the split stopped fail the same way.
  ASSERT_GE(result.first_failures.size(), 1u);
  EXPECT_EQ(result.first_failures[0].path, PiecePath(dir / "out", 65));
  EXPECT_EQ(result.first_failures[0].reason,
            (Reason{Reason::Kind::kCannotRecord, EFBIG, JournalPath(dir / "out")}));
  EXPECT_TRUE(FolderAsBefore(dir / "out", before));
}

// /proc/self/mem opens but its first bytes cannot be read.
TEST(SplitterOnPosix, ReadErrorIsAnInputFailure) {
  TempDir dir;
  SplitResult result = SplitFile("/proc/self/mem", dir.path(), SplitOptions());
  EXPECT_EQ(result.ending, Ending::kInputUnreadable);
  EXPECT_EQ(result.reason, SystemReason(EIO));
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}

// Another program cuts the input short part-way through the split: it is undone.
TEST(SplitterOnPosix, InputTruncatedMeanwhileIsAFailedRead) {
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteBytes(PiecePath(dir / "out", 1), "old 1");
  const FolderState before = ReadFolder(dir / "out");
  WriteBytes(dir / "in", "a\r\nb\r\nc\r\nd\r\n");
  int reads = 0;
  SplitResult result = testing::SplitReadingThrough(
      dir / "in", dir / "out", Options(1, 4),
      [&](InputFile& input, char* buffer, std::size_t size, Reason* reason) {
        if (++reads == 2) fs::resize_file(dir / "in", 6);
        return input.Read(buffer, size, reason);
      });
  EXPECT_EQ(result.ending, Ending::kInputChanged);
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_TRUE(FolderAsBefore(dir / "out", before));
}

// Piece 2's name is taken by something a piece must not be written into or through. It fails at
// once and the split is undone: piece 1 is not left, the old piece 3 is not replaced, and the
// thing itself is left as it was.
struct NotAFileCase {
  const char* name;
  std::function<void(const NativePath& piece, const NativePath& dir)> make;
  Reason reason;
  std::function<void(const NativePath& piece, const NativePath& dir)> check_unchanged;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) { *out << c.name; }

class PieceThatIsNotAFileTest : public ::testing::TestWithParam<NotAFileCase> {};

int UnixSocketAt(const NativePath& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  return fd;
}

TEST_P(PieceThatIsNotAFileTest, FailsAtOnceAndLeavesItAlone) {
  const NotAFileCase& c = GetParam();
  TempDir dir;
  NativePath out = dir / "out";
  fs::create_directory(out);
  NativePath piece = PiecePath(out, 2);
  c.make(piece, dir.path());
  if (IsSkipped()) return;
  WriteBytes(PiecePath(out, 3), "old 3");
  const FolderState before = ReadFolder(out);
  WriteBytes(dir / "in", "a\r\nb\r\nc");

  std::future<SplitResult> split =
      std::async(std::launch::async, [&] { return SplitFile(dir / "in", out, Options(1)); });
  if (split.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // A writer waiting for a FIFO's reader is let go by one.
    int reader = open(piece.c_str(), O_RDONLY | O_NONBLOCK);
    split.wait();
    if (reader >= 0) close(reader);
    FAIL() << "the split waited for its piece";
  }
  SplitResult result = split.get();
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_EQ(result.pieces_failed, 1);
  ASSERT_EQ(result.first_failures.size(), 1u);
  EXPECT_EQ(result.first_failures[0].path, piece);
  EXPECT_EQ(result.first_failures[0].reason, c.reason);
  EXPECT_TRUE(FolderAsBefore(out, before));
  if (c.check_unchanged) c.check_unchanged(piece, dir.path());
}

const Reason kNotRegular{Reason::Kind::kNotRegularFile, 0, {}};
const Reason kLink{Reason::Kind::kSymbolicLink, 0, {}};

void ExpectType(const NativePath& path, fs::file_type type) {
  EXPECT_EQ(fs::symlink_status(path).type(), type);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PieceThatIsNotAFileTest,
    ::testing::Values(
        NotAFileCase{"FifoWithoutReader",
                     [](const NativePath& piece, const NativePath&) {
                       ASSERT_EQ(mkfifo(piece.c_str(), 0666), 0);
                     },
                     kNotRegular,
                     [](const NativePath& piece, const NativePath&) {
                       ExpectType(piece, fs::file_type::fifo);
                     }},
        NotAFileCase{"FifoWithReader",
                     [](const NativePath& piece, const NativePath&) {
                       ASSERT_EQ(mkfifo(piece.c_str(), 0666), 0);
                       // Left open until the process ends: a reader is there all along.
                       ASSERT_GE(open(piece.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0);
                     },
                     kNotRegular, nullptr},
        NotAFileCase{"Socket",
                     [](const NativePath& piece, const NativePath&) {
                       ASSERT_GE(UnixSocketAt(piece), 0);
                       ExpectType(piece, fs::file_type::socket);
                     },
                     kNotRegular, nullptr},
        NotAFileCase{"Device",
                     [](const NativePath& piece, const NativePath&) {
                       if (mknod(piece.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                         GTEST_SKIP() << "no device nodes here";
                     },
                     kNotRegular,
                     [](const NativePath& piece, const NativePath&) {
                       ExpectType(piece, fs::file_type::character);
                     }},
        NotAFileCase{
            "Folder",
            [](const NativePath& piece, const NativePath&) { fs::create_directory(piece); },
            SystemReason(EISDIR),
            [](const NativePath& piece, const NativePath&) { EXPECT_TRUE(fs::is_empty(piece)); }},
        NotAFileCase{"LinkToAFile",
                     [](const NativePath& piece, const NativePath& dir) {
                       WriteBytes(dir / "target", "kept");
                       fs::create_symlink(dir / "target", piece);
                     },
                     kLink,
                     [](const NativePath& piece, const NativePath& dir) {
                       EXPECT_EQ(ReadBytes(dir / "target"), "kept");
                       ExpectType(piece, fs::file_type::symlink);
                     }},
        NotAFileCase{"LinkToNothing",
                     [](const NativePath& piece, const NativePath& dir) {
                       fs::create_symlink(dir / "nothing", piece);
                     },
                     kLink,
                     [](const NativePath&, const NativePath& dir) {
                       EXPECT_FALSE(fs::exists(dir / "nothing"));
                     }},
        NotAFileCase{"LinkToAFullDevice",
                     [](const NativePath& piece, const NativePath&) {
                       fs::create_symlink("/dev/full", piece);
                     },
                     kLink, nullptr},
        // Refused even to root, who could write it.
        NotAFileCase{"ReadOnlyFile",
                     [](const NativePath& piece, const NativePath&) {
                       WriteBytes(piece, "old");
                       fs::permissions(piece, fs::perms::owner_read | fs::perms::group_read);
                     },
                     Reason{Reason::Kind::kReadOnly, 0, {}},
                     [](const NativePath& piece, const NativePath&) {
                       EXPECT_EQ(ReadBytes(piece), "old");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// The input is itself piece 1, but a piece may not replace it: it fails, the split is undone,
// and the input stays where and as it is; nothing is moved aside.
TEST(SplitterOnPosix, InputThatIsAPieceItMayNotReplace) {
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "piece 1 is a link to the input" : "piece 1 is the read-only input");
    TempDir dir;
    NativePath out = dir / "out";
    fs::create_directory(out);
    NativePath piece = PiecePath(out, 1);
    NativePath input = link ? dir / "in" : piece;
    WriteBytes(input, "a\r\nb\r\nc");
    if (link) {
      fs::create_symlink(input, piece);
    } else {
      fs::permissions(piece, fs::perms::owner_read);
    }
    const FolderState before = ReadFolder(out);
    SplitResult result = SplitFile(piece, out, Options(1));
    EXPECT_EQ(result.pieces_failed, 1);
    ASSERT_EQ(result.first_failures.size(), 1u);
    EXPECT_EQ(result.first_failures[0].path, piece);
    EXPECT_EQ(result.pieces_written, 0);
    EXPECT_TRUE(result.kept_originals.empty());
    EXPECT_EQ(ReadBytes(input), "a\r\nb\r\nc");
    EXPECT_TRUE(FolderAsBefore(out, before)) << "nothing moved aside";
  }
}

}  // namespace
}  // namespace vevidav
