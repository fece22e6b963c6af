#include "engine/file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vevidav {
namespace {

using ::vevidav::testing::ReadBytes;
using ::vevidav::testing::TempDir;
using ::vevidav::testing::WriteBytes;

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string ToString(const ByteBuffer& buffer) { return std::string(buffer.begin(), buffer.end()); }

enum class Entry { kNothing, kFile, kFolder };

struct ReadCase {
  const char* name;
  Entry entry;
  std::string bytes;     // the file's bytes when entry is kFile
  std::string expected;  // what ReadWholeFile gives
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadWholeFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileTest, GivesTheBytesOrAnEmptyBuffer) {
  const ReadCase& c = GetParam();
  TempDir dir;
  NativePath path = dir / "in.txt";
  if (c.entry == Entry::kFile) WriteBytes(path, c.bytes);
  if (c.entry == Entry::kFolder) fs::create_directory(path);
  EXPECT_EQ(ToString(ReadWholeFile(TextFromPath(path))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadWholeFileTest,
                         ::testing::Values(ReadCase{"Missing", Entry::kNothing, "", ""},
                                           ReadCase{"Empty", Entry::kFile, "", ""},
                                           ReadCase{"Folder", Entry::kFolder, "", ""},
                                           ReadCase{"ZeroBytesKept", Entry::kFile,
                                                    "a\0b\r\n\xB0\xA1"s, "a\0b\r\n\xB0\xA1"s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWholeFile, EmptyPathGivesEmptyBuffer) { EXPECT_TRUE(ReadWholeFile(Text()).empty()); }

struct WriteCase {
  const char* name;
  Entry entry;  // what is at the path before
  std::string before;
  std::string buffers[3];  // unused ones are empty, and empty buffers are skipped
  bool ok;
  std::string after;  // the file's bytes afterwards (when ok)
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriteWholeFileTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteWholeFileTest, CreatesOrTruncatesAndWritesInOrder) {
  const WriteCase& c = GetParam();
  TempDir dir;
  NativePath path = dir / "out.txt";
  if (c.entry == Entry::kFile) WriteBytes(path, c.before);
  if (c.entry == Entry::kFolder) fs::create_directory(path);
  bool ok = WriteWholeFile(TextFromPath(path), {c.buffers[0], c.buffers[1], c.buffers[2]});
  EXPECT_EQ(ok, c.ok);
  if (c.ok) {
    EXPECT_EQ(ReadBytes(path), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteWholeFileTest,
    ::testing::Values(
        WriteCase{"OneEmptyBufferMakesEmptyFile", Entry::kNothing, "", {"", "", ""}, true, ""},
        WriteCase{"EmptyBufferTruncates", Entry::kFile, "old text", {"", "", ""}, true, ""},
        WriteCase{"ShorterContentTruncates", Entry::kFile, "old text", {"ab", "", ""}, true, "ab"},
        WriteCase{"BuffersInOrder", Entry::kNothing, "", {"ab", "", "c\0d"s}, true, "abc\0d"s},
        WriteCase{"FolderOfThatName", Entry::kFolder, "", {"x", "", ""}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteWholeFile, FailsWithoutCreatingAnything) {
  TempDir dir;
  EXPECT_FALSE(WriteWholeFile(Text(), {std::string("x")}));
  EXPECT_FALSE(WriteWholeFile(TextFromPath(dir / "missing" / "out.txt"), {std::string("x")}));
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}

TEST(RunDirectory, IsTheFolderOfTheExecutable) {
  NativePath self = testing::SelfPath();
  EXPECT_EQ(RunDirectoryPath(), self.parent_path());
  EXPECT_EQ(RunDirectory(), TextFromPath(self.parent_path()));
}

TEST(InputFile, ReadsInBlocksUpToTheEnd) {
  TempDir dir;
  WriteBytes(dir / "in", "abcdefg");
  InputFile input;
  Reason reason;
  ASSERT_TRUE(input.Open(dir / "in", &reason)) << reason;
  EXPECT_EQ(input.Size(), 7u);
  std::vector<std::string> blocks;
  char buffer[3];
  for (std::int64_t got; (got = input.Read(buffer, sizeof buffer, &reason)) > 0;)
    blocks.emplace_back(buffer, static_cast<std::size_t>(got));
  EXPECT_EQ(blocks, (std::vector<std::string>{"abc", "def", "g"}));
}

TEST(InputFile, RefusesWhatIsNoReadableFile) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  for (const char* name : {"missing", "folder"}) {
    InputFile input;
    Reason reason;
    EXPECT_FALSE(input.Open(dir / name, &reason)) << name;
    EXPECT_NE(reason, Reason{}) << name;
  }
}

TEST(InputFile, KnowsItselfByNameAndHardLink) {
  TempDir dir;
  WriteBytes(dir / "in", "same");
  WriteBytes(dir / "copy", "same");
  fs::create_hard_link(dir / "in", dir / "link");
  InputFile input;
  Reason reason;
  ASSERT_TRUE(input.Open(dir / "in", &reason)) << reason;
  ASSERT_NE(input.Identity(), nullptr);
  EXPECT_TRUE(InspectExisting(dir / "in", input.Identity()).is_input);
  EXPECT_TRUE(InspectExisting(dir / "link", input.Identity()).is_input);
  EXPECT_FALSE(InspectExisting(dir / "copy", input.Identity()).is_input);
  EXPECT_EQ(InspectExisting(dir / "missing", input.Identity()).kind, ExistingFile::Kind::kNone);
  InputFile closed;
  EXPECT_EQ(closed.Identity(), nullptr);
  EXPECT_FALSE(InspectExisting(dir / "in", nullptr).is_input);
}

// Sizes past 4 GiB stay whole (the 32-bit build counts in 64 bits). The file is sparse: instant.
TEST(InputFile, SizeBeyondFourGigabytes) {
  TempDir dir;
  const std::uint64_t size = (std::uint64_t{1} << 32) + 12345;
  testing::WriteSparse(dir / "big", "", size);
  InputFile input;
  Reason reason;
  ASSERT_TRUE(input.Open(dir / "big", &reason)) << reason;
  EXPECT_EQ(input.Size(), size);
}

// A piece's own name is only ever created new: whatever is there already is left alone.
TEST(OutputFile, CreatesOnlyANewName) {
  TempDir dir;
  WriteBytes(dir / "old", "old content");
  fs::create_directory(dir / "folder");
  OutputFile out;
  Reason reason;
  EXPECT_EQ(out.CreateNew(dir / "old", false, &reason), OutputFile::Created::kExists);
  EXPECT_EQ(out.CreateNew(dir / "folder", false, &reason), OutputFile::Created::kExists);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(ReadBytes(dir / "old"), "old content");
  EXPECT_EQ(out.CreateNew(dir / "missing" / "x", false, &reason), OutputFile::Created::kFailed);
  EXPECT_NE(reason, Reason{});

  ASSERT_EQ(out.CreateNew(dir / "new", false, &reason), OutputFile::Created::kCreated) << reason;
  EXPECT_TRUE(out.Write("line 1\r\nline 2", 14, &reason)) << reason;
  // A line that moves on is read back, and the piece cut before it.
  char back[6];
  ASSERT_TRUE(out.ReadAt(8, back, 6, &reason)) << reason;
  EXPECT_EQ(std::string(back, 6), "line 2");
  ASSERT_TRUE(out.Truncate(6, &reason)) << reason;
  EXPECT_TRUE(out.Write("!\0", 2, &reason)) << reason;
  EXPECT_TRUE(out.Close(&reason)) << reason;
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(ReadBytes(dir / "new"), "line 1!\0"s);
}

// A split that takes back a folder it made removes its lock file. Another split that opened
// that file just before, and locks it only now, must not count that lock: a third split may hold
// the file now under the name. The two never both hold the folder.
struct LockRace {
  static inline FolderLock* first = nullptr;
  static inline FolderLock* third = nullptr;
  static inline NativePath path;
  static inline FolderLock::Outcome third_outcome = FolderLock::Outcome::kUnavailable;
  static void AfterTheOpen() {
    g_lock_file_opened = nullptr;  // the third split's own lock runs undisturbed
    first->Unlock();
    std::error_code ignored;
    fs::remove(path, ignored);
    third_outcome = third->Lock(path);
  }
};

TEST(FolderLock, ALockOnAFileRemovedMeanwhileDoesNotCount) {
  TempDir dir;
  FolderLock first, second, third;
  LockRace::path = dir / "lock";
  ASSERT_EQ(first.Lock(LockRace::path), FolderLock::Outcome::kHeld);
  LockRace::first = &first;
  LockRace::third = &third;
  g_lock_file_opened = &LockRace::AfterTheOpen;
  const FolderLock::Outcome second_outcome = second.Lock(LockRace::path);
  g_lock_file_opened = nullptr;
  EXPECT_NE(second_outcome, FolderLock::Outcome::kHeld);
#ifndef _WIN32
  // POSIX removes the name at once: the third split makes a new lock file and holds it.
  EXPECT_EQ(LockRace::third_outcome, FolderLock::Outcome::kHeld);
  EXPECT_EQ(second_outcome, FolderLock::Outcome::kBusy);
#endif
  // Once the folder is free, a lock is had on the file that has the name.
  third.Unlock();
  second.Unlock();
  EXPECT_EQ(second.Lock(LockRace::path), FolderLock::Outcome::kHeld);
  EXPECT_EQ(FolderLock().Lock(LockRace::path), FolderLock::Outcome::kBusy);
}

TEST(InspectExisting, TellsWhatAPieceMayReplace) {
  TempDir dir;
  WriteBytes(dir / "file", "x");
  WriteBytes(dir / "read-only", "x");
  fs::permissions(dir / "read-only",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directory(dir / "folder");
  EXPECT_EQ(InspectExisting(dir / "file", nullptr).kind, ExistingFile::Kind::kReplaceable);
  EXPECT_EQ(InspectExisting(dir / "missing", nullptr).kind, ExistingFile::Kind::kNone);
  for (const char* name : {"read-only", "folder"}) {
    ExistingFile existing = InspectExisting(dir / name, nullptr);
    EXPECT_EQ(existing.kind, ExistingFile::Kind::kRefused) << name;
    EXPECT_NE(existing.refusal, Reason{}) << name;
  }
  fs::permissions(dir / "read-only", fs::perms::owner_write, fs::perm_options::add);
}

// A program still reading the old file keeps its old content when a piece replaces it; a second
// name or a rename never replaces anything.
TEST(ReplaceWhole, AReaderKeepsTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "piece", "old data");
  WriteBytes(dir / "new", "new data");
  InputFile reader;
  Reason reason;
  ASSERT_TRUE(reader.Open(dir / "piece", &reason)) << reason;
  ASSERT_TRUE(ReplaceWhole(dir / "new", dir / "piece", &reason)) << reason;
  EXPECT_FALSE(fs::exists(dir / "new"));
  EXPECT_EQ(ReadBytes(dir / "piece"), "new data");
  char buffer[16];
  std::int64_t got = reader.Read(buffer, sizeof buffer, &reason);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got < 0 ? 0 : got)), "old data");
  reader.Close();

  WriteBytes(dir / "other", "other");
  bool exists = false;
  EXPECT_FALSE(LinkFile(dir / "piece", dir / "other", &exists, &reason));
  EXPECT_TRUE(exists);
  EXPECT_FALSE(RenameFile(dir / "piece", dir / "other", &reason));
  EXPECT_EQ(ReadBytes(dir / "other"), "other");
  ASSERT_TRUE(LinkFile(dir / "piece", dir / "piece.bak", &exists, &reason)) << reason;
  EXPECT_EQ(ReadBytes(dir / "piece.bak"), "new data");
  ASSERT_TRUE(RenameFile(dir / "piece.bak", dir / "kept", &reason)) << reason;
  EXPECT_FALSE(fs::exists(dir / "piece.bak"));
  EXPECT_TRUE(RemoveFile(dir / "kept"));
  EXPECT_FALSE(fs::exists(dir / "kept"));
}

TEST(NameTooLong, NamesAboveTheFileSystemsLimit) {
  TempDir dir;
  EXPECT_FALSE(NameTooLong(dir / std::string(200, 'a')));
  EXPECT_TRUE(NameTooLong(dir / std::string(300, 'a')));
}

// Bytes of every value, CR, LF and zero included, in an order that a lost or doubled block shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// Reads the standard input to its end and says "<Size()> <bytes read> <ok|mismatch> reopened":
// reopened when the standard input was still open after the file was closed.
VEVIDAV_CHILD(read_standard_input) {
  InputFile input;
  Reason reason;
  if (!input.OpenStandardInput(&reason)) {
    std::printf("cannot open: %s", std::to_string(reason.code).c_str());
    return 1;
  }
  const std::uint64_t size = input.Size();
  std::string bytes;
  char buffer[4096];
  std::int64_t got;
  while ((got = input.Read(buffer, sizeof buffer, &reason)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(got));
  if (got < 0) {
    std::printf("cannot read: %s", std::to_string(reason.code).c_str());
    return 1;
  }
  input.Close();
  bool reopened = input.OpenStandardInput(&reason);
  std::printf("%llu %zu %s %s", static_cast<unsigned long long>(size), bytes.size(),
              bytes == Pattern(bytes.size()) ? "ok" : "mismatch",
              reopened ? "reopened" : std::to_string(reason.code).c_str());
  return 0;
}

class StandardInputPipeTest : public ::testing::TestWithParam<std::size_t> {};

// A pipe has no size: Size() is 0 and the input is read to its end, however it comes in pieces.
TEST_P(StandardInputPipeTest, ReadsAPipeToItsEnd) {
  const std::size_t size = GetParam();
  std::string flag = "--child=read_standard_input";
  testing::ProcessResult run = testing::RunProgram(
      {testing::SelfPath().native(), NativePath::string_type(flag.begin(), flag.end())},
      Pattern(size));
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out, "0 " + std::to_string(size) + " ok reopened");
}

// Empty, a few bytes, and more than a pipe holds, so that the reader waits for the writer.
INSTANTIATE_TEST_SUITE_P(Sizes, StandardInputPipeTest, ::testing::Values(0, 5, 300000));

// The standard input taken from `path`, read up to `offset` already, for the scope.
class StandardInputFrom {
 public:
  StandardInputFrom(const NativePath& path, long offset) {
#ifdef _WIN32
    saved_ = GetStdHandle(STD_INPUT_HANDLE);
    file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr);
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    EXPECT_TRUE(SetFilePointerEx(file_, at, nullptr, FILE_BEGIN));
    SetStdHandle(STD_INPUT_HANDLE, file_);
#else
    saved_ = ::dup(STDIN_FILENO);
    int file = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(::lseek(file, offset, SEEK_SET), offset);
    ::dup2(file, STDIN_FILENO);
    ::close(file);
#endif
  }
  ~StandardInputFrom() {
#ifdef _WIN32
    SetStdHandle(STD_INPUT_HANDLE, saved_);
    CloseHandle(file_);
#else
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
#endif
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
#ifdef _WIN32
  HANDLE saved_;
  HANDLE file_;
#else
  int saved_;
#endif
};

struct RegularInputCase {
  const char* name;
  long offset;  // read already by whoever had the standard input before
  std::uint64_t size;
  std::string rest;
};

void PrintTo(const RegularInputCase& c, std::ostream* out) { *out << c.name; }

class StandardInputFileTest : public ::testing::TestWithParam<RegularInputCase> {};

// A file given with <: its size from where reading starts (a file that ends before it was cut
// short), and its identity, so that a piece of its name is known to be the input.
TEST_P(StandardInputFileTest, SizeIsWhatIsLeftToRead) {
  const RegularInputCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "in.txt", "hello\r\nworld\r\n");
  StandardInputFrom redirected(dir / "in.txt", c.offset);
  InputFile input;
  Reason reason;
  ASSERT_TRUE(input.OpenStandardInput(&reason)) << reason;
  EXPECT_EQ(input.Size(), c.size);
  EXPECT_TRUE(InspectExisting(dir / "in.txt", input.Identity()).is_input);
  EXPECT_EQ(input.PartlyRead(), c.offset > 0);
  char buffer[64];
  std::int64_t got = input.Read(buffer, sizeof buffer, &reason);
  ASSERT_GE(got, 0) << reason;
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardInputFileTest,
                         ::testing::Values(RegularInputCase{"FromTheStart", 0, 14,
                                                            "hello\r\nworld\r\n"},
                                           RegularInputCase{"PartlyRead", 7, 7, "world\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vevidav
