// A split stopped at every step in turn, as a kill or a power cut would stop it: the folder as the
// split left it at that moment is copied, and the next split into the copy (of an empty file)
// must find it exactly as it was before the split or exactly as a whole split leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/splitter.h"
#include "tests/support/support.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Every file of the folder but our own staging folder, by name, with its bytes.
using Folder = std::map<NativePath, std::string>;

Folder Contents(const NativePath& dir) {
  Folder folder;
  for (const NativePath& name : ListDir(dir)) {
    folder[name] = fs::is_directory(dir / name) ? "<folder>" : ReadBytes(dir / name);
  }
  return folder;
}

// What a kill would leave: every file as it is now. A file the split holds open for nobody else
// (Windows) cannot be read: it is left with some bytes, as a kill mid-write leaves it.
void CopyFolder(const NativePath& from, const NativePath& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const NativePath target = to / entry.path().filename();
    if (entry.is_directory()) {
      CopyFolder(entry.path(), target);
      continue;
    }
    std::error_code error;
    if (!fs::copy_file(entry.path(), target, error)) WriteBytes(target, "partial");
  }
}

struct Stops {
  NativePath dir;
  NativePath copies;
  int count = 0;
};
Stops* g_stops = nullptr;

void CopyAtThisStep() {
  CopyFolder(g_stops->dir, g_stops->copies / std::to_string(g_stops->count++));
}

// A stream that gives no identity, from a string.
class StringBlocks : public BlockSource {
 public:
  explicit StringBlocks(std::string text) : text_(std::move(text)) {}
  std::int64_t Read(char* buffer, std::size_t size, Reason*) override {
    std::size_t n = std::min(size, text_.size() - at_);
    std::copy_n(text_.data() + at_, n, buffer);
    at_ += n;
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

struct TransactionCase {
  const char* name;
  // The folder before the split; the user's look-alikes of our old names are always there too.
  std::function<void(const NativePath& dir)> prepare;
  std::string input;  // written outside the folder, unless it is piece 1
  enum class From { kFile, kPiece1, kStream } from;
  std::int64_t lines;
};

std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

void OldPieces(const NativePath& dir, const std::vector<int>& numbers) {
  for (int k : numbers) WriteBytes(PiecePath(dir, k), "old piece " + std::to_string(k));
}

const TransactionCase kCases[] = {
    {"FirstSplit", [](const NativePath&) {}, Lines(7), TransactionCase::From::kFile, 2},
    {"FileResplit",
     [](const NativePath& dir) {
       OldPieces(dir, {1, 2, 3, 4, 5});
     },
     Lines(7), TransactionCase::From::kFile, 2},
    {"SomeNamesFreeSomeTaken",
     [](const NativePath& dir) {
       OldPieces(dir, {2, 4});
     },
     Lines(9), TransactionCase::From::kFile, 2},
    // Bytes after the zero byte are in no piece: the input's original is kept under a second name.
    {"InputIsPiece1EndingAtAZeroByte",
     [](const NativePath& dir) {
       WriteBytes(PiecePath(dir, 1), "a\r\nb\r\nc\r\nd\0rest of it"s);
       OldPieces(dir, {2, 3});
     },
     {},
     TransactionCase::From::kPiece1,
     1},
    // A stream may be any of the pieces: each one replaced keeps its original.
    {"StreamEndingAtAZeroByte",
     [](const NativePath& dir) {
       OldPieces(dir, {1, 2, 3});
     },
     "x\r\ny\r\nz\0rest"s, TransactionCase::From::kStream, 1},
#ifndef _WIN32
    // More pieces than the free names recorded at once (Wine copies far too slowly for this one).
    {"MoreThanOneBatchOfFreeNames",
     [](const NativePath& dir) {
       OldPieces(dir, {3, 70});
     },
     Lines(141), TransactionCase::From::kFile, 2},
#endif
};

class TransactionTest : public ::testing::TestWithParam<TransactionCase> {
 protected:
  // Splits into `dir` as the case says, the input being `dir`'s piece 1 or a file beside it.
  SplitResult SplitCase(const NativePath& dir) {
    const TransactionCase& c = GetParam();
    switch (c.from) {
      case TransactionCase::From::kFile:
        return SplitFile(input_, dir, Options(c.lines));
      case TransactionCase::From::kPiece1:
        return SplitFile(PiecePath(dir, 1), dir, Options(c.lines));
      case TransactionCase::From::kStream:
        break;
    }
    InputFile none;
    StringBlocks blocks(c.input);
    return SplitStream(none, blocks, dir, Options(c.lines));
  }

  TempDir root_;
  NativePath input_ = root_ / "input.txt";
};

TEST_P(TransactionTest, StoppedAtAnyStepTheNextSplitFindsItAllOldOrAllNew) {
  const TransactionCase& c = GetParam();
  WriteBytes(input_, c.input);
  WriteBytes(root_ / "empty.txt", "");
  const NativePath dir = root_ / "out";
  fs::create_directory(dir);
  c.prepare(dir);
  for (const char* name : {"~vevidav-1.tmp", "~vevidav.lock", "~vevidav-old7.tmp"})
    WriteBytes(dir / name, "the user's own");
  const Folder before = Contents(dir);

  // The folder as a whole split leaves it.
  CopyFolder(dir, root_ / "whole");
  SplitResult whole = SplitCase(root_ / "whole");
  ASSERT_TRUE(whole.Succeeded());
  const Folder after = Contents(root_ / "whole");
  ASSERT_NE(after, before);

  Stops stops{dir, root_ / "stops"};
  g_stops = &stops;
  g_journal_step = CopyAtThisStep;
  SplitResult result = SplitCase(dir);
  g_journal_step = nullptr;
  g_stops = nullptr;
  ASSERT_TRUE(result.Succeeded());
  EXPECT_EQ(Contents(dir), after);
  EXPECT_EQ(LeftInStaging(dir), std::vector<NativePath>{});
  ASSERT_GT(stops.count, 3);

  int found_before = 0, found_after = 0;
  for (int i = 0; i < stops.count; ++i) {
    SCOPED_TRACE("stopped at step " + std::to_string(i) + " of " + std::to_string(stops.count));
    const NativePath copy = root_ / "stops" / std::to_string(i);
    const bool had_record = fs::exists(JournalPath(copy));
    SplitResult next = SplitFile(root_ / "empty.txt", copy, Options(2));
    ASSERT_TRUE(next.Succeeded()) << next.reason;
    const Folder now = Contents(copy);
    if (now == before) ++found_before;
    if (now == after) ++found_after;
    EXPECT_TRUE(now == before || now == after);
    EXPECT_EQ(LeftInStaging(copy), std::vector<NativePath>{});
    // The next split says what it did whenever a record was there.
    EXPECT_EQ(next.recovered != Recovered::kNothing, had_record);
    // Finishing a split with an empty one is how a user finishes it: its pieces are no earlier
    // run's, and no note may advise deleting them.
    if (next.recovered == Recovered::kFinished) {
      for (const Note& note : next.notes) EXPECT_NE(note.kind, Note::Kind::kStalePieces);
      // Every original that split keeps under a second name is told, even if only the
      // finishing kept it.
      std::vector<NativePath> told, kept;
      for (const KeptOriginal& k : next.recovered_kept) told.push_back(k.kept.filename());
      for (const KeptOriginal& k : whole.kept_originals) kept.push_back(k.kept.filename());
      EXPECT_EQ(told, kept);
    }
  }
  // The steps reach both sides of the commit.
  EXPECT_GT(found_before, 0);
  EXPECT_GT(found_after, 0);
}

// The window at its start: a folder without a record is left as it is (no folder of ours made);
// one with a record is finished or undone, and a folder another split holds is left to it.
TEST(RecoverSplitFolder, ActsOnlyOnARecord) {
  TempDir dir;
  EXPECT_EQ(RecoverSplitFolder(dir.path()).recovered, Recovered::kNothing);
  EXPECT_FALSE(fs::exists(StagingFolder(dir.path())));

  WriteBytes(PiecePath(dir.path(), 1), "old");
  TempDir elsewhere;
  Stops stops{dir.path(), elsewhere / "stops"};
  g_stops = &stops;
  g_journal_step = CopyAtThisStep;
  WriteBytes(elsewhere / "in.txt", "a\r\nb\r\n");
  ASSERT_TRUE(SplitFile(elsewhere / "in.txt", dir.path(), Options(1)).Succeeded());
  g_journal_step = nullptr;
  g_stops = nullptr;
  // Stopped after its first record line: the next start undoes it.
  const NativePath early = elsewhere / "stops" / "1";
  ASSERT_TRUE(fs::exists(JournalPath(early)));
  {
    FolderLock other;
    ASSERT_EQ(other.Lock(LockPath(early)), FolderLock::Outcome::kHeld);
    EXPECT_EQ(RecoverSplitFolder(early).recovered, Recovered::kNothing);
    EXPECT_TRUE(fs::exists(JournalPath(early)));
  }
  FolderRecovery recovery = RecoverSplitFolder(early);
  EXPECT_EQ(recovery.recovered, Recovered::kUndone);
  EXPECT_FALSE(recovery.failed) << recovery.reason;
  EXPECT_EQ(ReadBytes(PiecePath(early, 1)), "old");
  EXPECT_FALSE(fs::exists(JournalPath(early)));
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vevidav::testing
