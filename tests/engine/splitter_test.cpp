#include "engine/splitter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/split_model.h"
#include "tests/support/support.h"

namespace vevidav {
namespace {

using ::vevidav::testing::FolderAsBefore;
using ::vevidav::testing::LeftInStaging;
using ::vevidav::testing::ListDir;
using ::vevidav::testing::Options;
using ::vevidav::testing::ReadBytes;
using ::vevidav::testing::ReadFolder;
using ::vevidav::testing::ReadPiecesAlone;
using ::vevidav::testing::WriteBytes;

namespace fs = std::filesystem;
using namespace std::string_literals;
using Pieces = std::vector<std::string>;

Pieces WholeTextPieces(const std::string& content, std::int64_t n) {
  return testing::SplitModel(content, testing::Rules(n)).Bytes();
}

class SplitterTest : public testing::InputAndOutputTest {
 protected:
  SplitResult Split(const std::string& content, const SplitOptions& options) {
    WriteBytes(input_, content);
    return SplitFile(input_, out_, options);
  }
};

std::string Lines(int from, int to, bool final_line_end) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + (i < to ? "\r\n" : "");
  return final_line_end ? text + "\r\n" : text;
}

struct PieceCase {
  const char* name;
  std::string content;
  std::int64_t n;
  Pieces pieces;
};

void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class PieceCaseTest : public SplitterTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PieceCaseTest, WritesExactlyThesePieces) {
  const PieceCase& c = GetParam();
  // Whole blocks, and blocks that cut every line end and character in two.
  for (std::size_t block : {kDefaultBlockSize, std::size_t{1}, std::size_t{3}}) {
    SplitResult result = Split(c.content, Options(c.n, block));
    EXPECT_TRUE(result.Succeeded()) << result.reason;
    EXPECT_EQ(result.pieces_written, static_cast<std::int64_t>(c.pieces.size()));
    EXPECT_EQ(ReadPiecesAlone(out_), c.pieces) << "block size " << block;
    for (const NativePath& name : ListDir(out_)) fs::remove(out_ / name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PieceCaseTest,
    ::testing::Values(
        PieceCase{"EmptyFile", "", 2, {}}, PieceCase{"FirstByteZero", "\0a\r\nb"s, 2, {}},
        PieceCase{"ZeroEndsTheText", "a\r\nb\0c\r\nd"s, 1, {"a", "b"}},
        PieceCase{"ZeroRightAfterAPiece", "a\r\nb\r\n\0c"s, 1, {"a", "b"}},
        PieceCase{"FullAndPartial", "a\r\nb\r\nc", 2, {"a\r\nb", "c\r\n"}},
        PieceCase{"FinalLineEndEndsLastLine", "a\r\nb\r\n", 2, {"a\r\nb"}},
        PieceCase{"FewerLinesThanN", "a\r\nb\r\n", 3, {"a\r\nb\r\n"}},
        PieceCase{"BlankLineIsALine", "a\r\n\r\nb", 2, {"a\r\n", "b\r\n"}},
        PieceCase{"JustALineEnd", "\r\n", 2, {"\r\n"}},
        PieceCase{"OneEmptyLinePerPiece", "\r\n\r\n", 1, {"", ""}},
        PieceCase{"LfAndCrAreNoLineEnds", "a\nb\rc", 2, {"a\nb\rc\r\n"}},
        PieceCase{"CrAtTheEnd", "a\r", 2, {"a\r\r\n"}},
        PieceCase{"LastLineCompletesAFullPiece", "a\r\nb", 2, {"a\r\nb"}},
        PieceCase{"DoubleByteThenLineEnd", "\xB0\xA1\r\nx", 1, {"\xB0\xA1", "x"}},
        PieceCase{"OddHighRunTakesTheCr", "\xE4\xB8\xAD\r\nx", 2, {"\xE4\xB8\xAD\r\nx\r\n"}},
        PieceCase{"Lines1001By500",
                  Lines(1, 1001, false),
                  500,
                  {Lines(1, 500, false), Lines(501, 1000, false), "line 1001\r\n"}},
        PieceCase{"Lines1001By500WithFinalLineEnd",
                  Lines(1, 1001, true),
                  500,
                  {Lines(1, 500, false), Lines(501, 1000, false), "line 1001\r\n"}},
        PieceCase{"MultipleOfN", Lines(1, 6, true), 3, {Lines(1, 3, false), Lines(4, 6, false)}}),
    [](const auto& info) { return std::string(info.param.name); });

class OptionsTest : public SplitterTest, public ::testing::WithParamInterface<testing::RuleCase> {};

// Random texts against the whole-text model of the rules (tests/support/split_model.h, whose
// own tests work pieces out by hand) at tiny and large block sizes, so that every line end, header
// and bound meets a block's edge; the pieces' names, sizes and line counts as on_piece gives them.
TEST_P(OptionsTest, SameAsTheModel) {
  const testing::RuleCase& c = GetParam();
  std::mt19937 random(7);
  const NativePath::string_type stem = PathFromText("part-").native();
#ifdef _WIN32
  const int rounds = 6;
  const std::vector<std::size_t> blocks = {1, 3, 7, kDefaultBlockSize};
#else
  const int rounds = 40;
  const std::vector<std::size_t> blocks = {1, 2, 3, 5, 7, 16, 64, 65, kDefaultBlockSize};
#endif
  for (int round = 0; round < rounds; ++round) {
    std::string content = testing::RandomText(random, random() % 120, false);
    if (round % 4 == 3) content += '\0' + content;
    SplitOptions options = testing::RulesOf(c);
    options.stem = stem;
    const testing::ModelSplit model = testing::SplitModel(content, options);
    WriteBytes(input_, content);
    for (std::size_t block : blocks) {
      options.block_size = block;
      std::vector<PieceInfo> infos;
      options.on_piece = [&](const PieceInfo& info) { infos.push_back(info); };
      SplitResult result = SplitFile(input_, out_, options);
      SCOPED_TRACE(::testing::PrintToString(content) + " round " + std::to_string(round) +
                   ", block size " + std::to_string(block));
      ASSERT_TRUE(result.Succeeded());
      ASSERT_EQ(infos.size(), model.pieces.size());
      Pieces pieces;
      for (std::size_t k = 1; k <= infos.size(); ++k) {
        pieces.push_back(ReadBytes(PiecePath(out_, stem, static_cast<std::int64_t>(k))));
        EXPECT_EQ(infos[k - 1].path, PiecePath(out_, stem, static_cast<std::int64_t>(k)));
        EXPECT_EQ(infos[k - 1].bytes, pieces.back().size());
        EXPECT_EQ(infos[k - 1].lines, model.pieces[k - 1].lines) << "piece " << k;
      }
      ASSERT_EQ(pieces, model.Bytes());
      EXPECT_EQ(ListDir(out_).size(), pieces.size());
      EXPECT_EQ(result.pieces_written, std::ssize(pieces));
      std::vector<Note> oversized;
      if (model.oversized_lines > 0) {
        oversized.push_back({Note::Kind::kOversizedLines,
                             static_cast<std::uint64_t>(model.oversized_lines),
                             static_cast<std::uint64_t>(model.first_oversized_piece)});
      }
      std::vector<Note> noted;
      for (const Note& note : result.notes) {
        if (note.kind == Note::Kind::kOversizedLines) noted.push_back(note);
      }
      EXPECT_EQ(noted, oversized);
      for (const NativePath& name : ListDir(out_)) fs::remove(out_ / name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsTest, ::testing::ValuesIn(testing::kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An input opened by the caller (standard input, say) is split the same way; the notes look for
// an earlier run's pieces under the stem; a text that is all header writes nothing.
TEST_F(SplitterTest, SplitsAnOpenInputUnderAStem) {
  SplitOptions options = Options(1);
  options.header_lines = 1;
  options.stem = PathFromText("x").native();
  WriteBytes(PiecePath(out_, options.stem, 3), "old");
  for (const auto& [content, pieces] :
       {std::pair{"h\r\na\r\nb"s, Pieces{"h\r\na", "h\r\nb"}}, std::pair{"h\r\n"s, Pieces{}}}) {
    WriteBytes(input_, content);
    InputFile input;
    Reason reason;
    ASSERT_TRUE(input.Open(input_, &reason)) << reason;
    SplitResult result = SplitStream(input, out_, options);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.pieces_written, std::ssize(pieces));
    for (std::size_t k = 0; k < pieces.size(); ++k)
      EXPECT_EQ(ReadBytes(PiecePath(out_, options.stem, static_cast<std::int64_t>(k) + 1)),
                pieces[k]);
    EXPECT_EQ(result.notes,
              (std::vector<Note>{{Note::Kind::kStalePieces, pieces.empty() ? 1u : 3u, 3}}));
  }
}

// Thousands of pieces out of one block: the writes queue up far beyond what one job holds.
TEST_F(SplitterTest, ManyPiecesFromOneBlock) {
  std::string content;
  for (int i = 1; i <= 1500; ++i) content += std::to_string(i) + (i % 7 == 0 ? "\r\n\r\n" : "\r\n");
  SplitResult result = Split(content, Options(1));
  EXPECT_TRUE(result.Succeeded());
  Pieces expected = WholeTextPieces(content, 1);
  EXPECT_EQ(result.pieces_written, static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(ReadPiecesAlone(out_), expected);
}

// They stay, and the unbroken run of them right after this split's last piece is noted.
TEST_F(SplitterTest, PiecesOfAnEarlierRunBeyondTheseStayAndAreNoted) {
  WriteBytes(PiecePath(out_, 1), "old first piece, longer than the new one");
  for (int k : {4, 5, 7}) WriteBytes(PiecePath(out_, k), "old piece " + std::to_string(k));
  SplitResult result = Split("a\r\nb\r\nc\r\n", Options(1));
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 3)), "c");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 4)), "old piece 4");
  EXPECT_EQ(result.last_number, 3);
  EXPECT_EQ(result.notes, (std::vector<Note>{{Note::Kind::kStalePieces, 4, 5}}));

  // An empty text writes nothing: every piece there is an earlier run's.
  result = Split("", Options(1));
  EXPECT_EQ(result.notes, (std::vector<Note>{{Note::Kind::kStalePieces, 1, 5}}));

  fs::remove(PiecePath(out_, 4));
  result = Split("a\r\nb\r\nc\r\n", Options(1));
  EXPECT_TRUE(result.notes.empty());
}

TEST_F(SplitterTest, OneSplitAtATimePerFolder) {
  WriteBytes(input_, "a\r\nb\r\n");
  FolderLock other;
  ASSERT_TRUE(testing::LockAsAnotherSplit(out_, &other));
  SplitResult refused = SplitFile(input_, out_, Options(1));
  EXPECT_EQ(refused.ending, Ending::kFolderBusy);
  EXPECT_FALSE(refused.Succeeded());
  EXPECT_EQ(refused.pieces_written, 0);

  // Another folder is free meanwhile; this one once the other split has ended, and nothing but
  // the pieces is left in either.
  fs::create_directory(dir_ / "elsewhere");
  EXPECT_TRUE(SplitFile(input_, dir_ / "elsewhere", Options(1)).Succeeded());
  other.Unlock();
  EXPECT_TRUE(ListDir(out_).empty());
  EXPECT_TRUE(LeftInStaging(out_).empty());
  EXPECT_TRUE(SplitFile(input_, out_, Options(1)).Succeeded());
  EXPECT_EQ(ReadPiecesAlone(out_), (Pieces{"a", "b"}));
  EXPECT_EQ(ReadPiecesAlone(dir_ / "elsewhere"), (Pieces{"a", "b"}));
  EXPECT_TRUE(LeftInStaging(out_).empty());
  EXPECT_TRUE(LeftInStaging(dir_ / "elsewhere").empty());
}

// A split removes only what its own record names: the user's files whose names look like the
// temporary files and lock of older versions stay, whether the split succeeds or is undone.
TEST_F(SplitterTest, NeverRemovesFilesByTheLookOfTheirNames) {
  for (const char* name : {"~vevidav-1.tmp", "~vevidav-123.tmp", "~vevidav-old7.tmp",
                           "~vevidav.lock", "~vevidav-.tmp", "vevidav-1.tmp", "~vevidav-1.txt"})
    WriteBytes(out_ / name, "mine");
  const testing::FolderState mine = ReadFolder(out_);

  fs::create_directory(PiecePath(out_, 2));
  const testing::FolderState before = ReadFolder(out_);
  EXPECT_FALSE(Split("a\r\nb", Options(1)).Succeeded());
  EXPECT_TRUE(FolderAsBefore(out_, before));
  fs::remove(PiecePath(out_, 2));

  EXPECT_TRUE(Split("a\r\nb", Options(1)).Succeeded());
  testing::FolderState after = mine;
  after[PiecePath(NativePath(), 1)] = "a";
  after[PiecePath(NativePath(), 2)] = "b";
  EXPECT_EQ(ReadFolder(out_), after);
  EXPECT_TRUE(LeftInStaging(out_).empty());
}

// Another program makes a file meanwhile under a name the split has recorded as free, ahead of
// its pieces, but never reaches. The split undone leaves it; so does the next split after a kill
// at that moment (the folder copied as a kill would leave it; Windows gives no run of the system
// to trust the record's unflushed part by, so there the next split removes every name recorded).
struct MadeMeanwhile {
  static inline NativePath dir, late, copy;
  static void AfterPieceTwo() {
    if (!fs::exists(PiecePath(dir, 2)) || fs::exists(late)) return;
    WriteBytes(late, "made meanwhile");
#ifndef _WIN32
    fs::copy(dir, copy, fs::copy_options::recursive);
#endif
  }
};

TEST_F(SplitterTest, AFileMadeMeanwhileUnderANameNeverReachedStays) {
  using namespace std::string_literals;
  MadeMeanwhile::dir = out_;
  MadeMeanwhile::late = PiecePath(out_, 10);
  MadeMeanwhile::copy = dir_ / "as-killed";
  SplitOptions strict = Options(1);
  strict.strict = true;
  g_journal_step = &MadeMeanwhile::AfterPieceTwo;
  SplitResult undone = Split("a\r\nb\r\nc\r\nd\r\n\0x"s, strict);
  g_journal_step = nullptr;
  EXPECT_EQ(undone.ending, Ending::kNotStrictText);
  EXPECT_EQ(ListDir(out_), std::vector<NativePath>{PiecePath(NativePath(), 10)});
  EXPECT_EQ(ReadBytes(PiecePath(out_, 10)), "made meanwhile");
#ifndef _WIN32
  WriteBytes(dir_ / "empty.txt", "");
  ASSERT_TRUE(fs::exists(JournalPath(MadeMeanwhile::copy)));
  SplitResult next = SplitFile(dir_ / "empty.txt", MadeMeanwhile::copy, Options(1));
  EXPECT_EQ(next.recovered, Recovered::kUndone);
  EXPECT_EQ(ListDir(MadeMeanwhile::copy), std::vector<NativePath>{PiecePath(NativePath(), 10)});
  EXPECT_EQ(ReadBytes(PiecePath(MadeMeanwhile::copy, 10)), "made meanwhile");
#endif
}

// A file in the split's own folder under a name it would stage a piece as, which its record does
// not name (left by a power cut, or put there), is passed over: never moved over a piece at the
// commit, never removed by an undo.
TEST_F(SplitterTest, PassesOverAStagingNameItsRecordDoesNotName) {
  using namespace std::string_literals;
  fs::create_directories(StagingFolder(out_));
  const NativePath foreign = StagingFolder(out_) / StagedName(1);
  WriteBytes(foreign, "not the split's");
  WriteBytes(PiecePath(out_, 1), "old 1");  // replaced, so staged
  SplitOptions strict = Options(1);
  strict.strict = true;
  EXPECT_EQ(Split("a\r\nb\r\n\0x"s, strict).ending, Ending::kNotStrictText);
  EXPECT_EQ(ReadBytes(foreign), "not the split's");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "old 1");

  EXPECT_TRUE(Split("a\r\nb\r\n", Options(1)).Succeeded());
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 2)), "b");
  EXPECT_EQ(ReadBytes(foreign), "not the split's");
}

// What a user must be told, at every block size: the notes do not depend on where blocks end.
struct NotesCase {
  const char* name;
  std::string content;
  std::uint64_t zero_at;
  std::uint64_t unsplit;
  bool no_crlf;
  std::int64_t rejected;
};

void PrintTo(const NotesCase& c, std::ostream* out) { *out << c.name; }

class NotesTest : public SplitterTest, public ::testing::WithParamInterface<NotesCase> {};

TEST_P(NotesTest, SaysWhatTheTextHolds) {
  const NotesCase& c = GetParam();
  for (std::size_t block : {kDefaultBlockSize, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(block);
    SplitResult result = Split(c.content, Options(2, block));
    ASSERT_TRUE(result.Succeeded());
    std::vector<Note> expected;
    if (c.zero_at > 0) expected.push_back({Note::Kind::kZeroByte, c.zero_at, c.unsplit});
    if (c.no_crlf) expected.push_back({Note::Kind::kNoCrLf});
    if (c.rejected > 0)
      expected.push_back({Note::Kind::kRejectedCrLf, static_cast<std::uint64_t>(c.rejected)});
    EXPECT_EQ(result.notes, expected);
    EXPECT_EQ(ReadPiecesAlone(out_), WholeTextPieces(c.content, 2)) << "the notes change no piece";
    for (const NativePath& name : ListDir(out_)) fs::remove(out_ / name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotesTest,
    ::testing::Values(
        NotesCase{"CrLfText", "a\r\nb\r\nc", 0, 0, false, 0},
        NotesCase{"NoLineBreakAtAll", "abc", 0, 0, false, 0},
        NotesCase{"Empty", "", 0, 0, false, 0}, NotesCase{"LfOnly", "a\nb\nc\n", 0, 0, true, 0},
        NotesCase{"CrOnly", "a\rb", 0, 0, true, 0}, NotesCase{"LfThenCr", "a\n\rb", 0, 0, true, 0},
        // 中 in UTF-8 is three bytes: its last takes the CR.
        NotesCase{"Utf8LineEnds", "\xE4\xB8\xAD\r\nx\r\n\xE4\xB8\xAD\r\ny", 0, 0, false, 2},
        NotesCase{"OnlyRejectedPairs", "\xE4\xB8\xAD\r\nx", 0, 0, false, 1},
        NotesCase{"PairsAreLineEnds", "\xB0\xA1\r\n\xB0\r\r\n", 0, 0, false, 0},
        NotesCase{"ZeroByte", "a\r\nb\0cd"s, 5, 3, false, 0},
        NotesCase{"ZeroFirst", "\0\r\n"s, 1, 3, false, 0},
        // "a" CR LF in UTF-16: the text is "a", the rest is not split.
        NotesCase{"Utf16", "a\0\r\0\n\0"s, 2, 5, false, 0},
        NotesCase{"ZeroAfterLfOnlyText", "a\nb\0\r\n"s, 4, 3, true, 0},
        NotesCase{"RejectedPairAfterTheZeroIsNotText", "a\0\xAD\r\n"s, 2, 4, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The file ends before the size it had at opening (another program cut it short): a failed read,
// not a last line cut at a block's edge and ended with an invented CR LF. The split is undone:
// neither the pieces it wrote nor the one it replaced stay.
TEST_F(SplitterTest, InputEndingBeforeItsSizeIsAFailedRead) {
  int reads = 0;
  // Blocks of 4: "a CR LF b", "CR LF c CR", then the end, with "LF d" still to come.
  WriteBytes(input_, "a\r\nb\r\nc\r\nd");
  WriteBytes(PiecePath(out_, 2), "old 2");
  const testing::FolderState before = ReadFolder(out_);
  SplitResult result = testing::SplitReadingThrough(
      input_, out_, Options(1, 4),
      [&](InputFile& input, char* buffer, std::size_t size, Reason* reason) {
        if (++reads > 2) return std::int64_t{0};
        return input.Read(buffer, size, reason);
      });
  EXPECT_EQ(result.ending, Ending::kInputChanged);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_TRUE(result.notes.empty());
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

TEST_F(SplitterTest, ReportsProgressAfterEveryBlock) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  SplitOptions options = Options(2, 4);
  options.progress = [&](std::uint64_t done, std::uint64_t total) {
    calls.emplace_back(done, total);
  };
  Split("0123456789", options);
  using Call = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(calls, (std::vector<Call>{{4, 10}, {8, 10}, {10, 10}}));
}

// The input is one of the pieces about to be written: it is split as it was before anything
// was overwritten, and nothing is left besides the pieces.
struct SelfCase {
  const char* name;
  std::int64_t piece;  // the piece that is the input
  bool hard_link;      // the input is elsewhere and the piece a hard link to it
};

void PrintTo(const SelfCase& c, std::ostream* out) { *out << c.name; }

class InputIsAPieceTest : public SplitterTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(InputIsAPieceTest, SplitsTheOldContent) {
  const SelfCase& c = GetParam();
  const std::string content = Lines(1, 7, true);
  NativePath piece = PiecePath(out_, c.piece);
  WriteBytes(c.hard_link ? input_ : piece, content);
  if (c.hard_link) fs::create_hard_link(input_, piece);
  // Small blocks: most of the input is read after its name has been given to a new piece.
  SplitResult result = SplitFile(c.hard_link ? input_ : piece, out_, Options(2, 5));
  EXPECT_TRUE(result.Succeeded()) << result.reason;
  EXPECT_EQ(ReadPiecesAlone(out_), WholeTextPieces(content, 2));
  if (c.hard_link) {
    EXPECT_EQ(ReadBytes(input_), content);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InputIsAPieceTest,
                         ::testing::Values(SelfCase{"FirstPiece", 1, false},
                                           SelfCase{"LaterPiece", 3, false},
                                           SelfCase{"FinalPartialPiece", 4, false},
                                           SelfCase{"HardLinkToFirstPiece", 1, true},
                                           SelfCase{"HardLinkToLaterPiece", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the split goes wrong, the input is not touched: its own piece, staged, is dropped, and
// nothing of ours is left.
TEST_F(SplitterTest, InputThatIsAPieceIsUnchangedWhenTheSplitFails) {
  const std::string content = Lines(1, 4, false);
  WriteBytes(PiecePath(out_, 1), content);
  fs::create_directory(PiecePath(out_, 2));
  const testing::FolderState before = ReadFolder(out_);
  SplitResult result = SplitFile(PiecePath(out_, 1), out_, Options(2, 5));
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_EQ(result.pieces_failed, 1);
  ASSERT_EQ(result.first_failures.size(), 1u);
  EXPECT_EQ(result.first_failures[0].path, PiecePath(out_, 2));
  EXPECT_TRUE(result.kept_originals.empty());
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// Some of the input's bytes are in no piece (its text ends at a zero byte): the original is kept
// under a second name, which the result gives, before the piece takes its name.
TEST_F(SplitterTest, InputThatIsAPieceWithBytesInNoPieceIsKept) {
  const std::string content = "a\r\nb\r\nc\0\xFF\xFE"s;
  WriteBytes(PiecePath(out_, 1), content);
  NativePath bak = PiecePath(out_, 1);
  bak += ".bak";
  WriteBytes(bak, "someone's backup");
  SplitResult result = SplitFile(PiecePath(out_, 1), out_, Options(2, 3));
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.notes, (std::vector<Note>{{Note::Kind::kZeroByte, 8, 3}}));
  NativePath kept = PiecePath(out_, 1);
  kept += ".1.bak";
  ASSERT_EQ(result.kept_originals.size(), 1u);
  EXPECT_EQ(result.kept_originals[0].piece, PiecePath(out_, 1));
  EXPECT_EQ(result.kept_originals[0].kept, kept);
  EXPECT_EQ(ReadBytes(kept), content);
  EXPECT_EQ(ReadBytes(bak), "someone's backup");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a\r\nb");
  EXPECT_EQ(ReadBytes(PiecePath(out_, 2)), "c\r\n");
  EXPECT_EQ(ListDir(out_).size(), 4u) << "no temporary file is left";
}

struct InputFailureCase {
  const char* name;
  bool folder;  // a folder of the input's name, else nothing there
};

void PrintTo(const InputFailureCase& c, std::ostream* out) { *out << c.name; }

class InputFailureTest : public SplitterTest,
                         public ::testing::WithParamInterface<InputFailureCase> {};

TEST_P(InputFailureTest, NothingWrittenAndTheReasonKept) {
  if (GetParam().folder) fs::create_directory(input_);
  SplitResult result = SplitFile(input_, out_, Options(1));
  EXPECT_EQ(result.ending, Ending::kInputUnreadable);
  EXPECT_NE(result.reason.code, 0);
  EXPECT_TRUE(ListDir(out_).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, InputFailureTest,
                         ::testing::Values(InputFailureCase{"Missing", false},
                                           InputFailureCase{"Folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One piece cannot be written: the split is undone, the pieces before and after it (one new, one
// replacing an old file) with it.
TEST_F(SplitterTest, APieceThatCannotBeWrittenUndoesTheWholeSplit) {
  fs::create_directory(PiecePath(out_, 2));
  WriteBytes(PiecePath(out_, 3), "old 3");
  const testing::FolderState before = ReadFolder(out_);
  SplitResult result = Split("a\r\nb\r\nc\r\nd\r\ne", Options(2));
  EXPECT_EQ(result.ending, Ending::kPiecesFailed);
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_EQ(result.pieces_failed, 1);
  ASSERT_EQ(result.first_failures.size(), 1u);
  EXPECT_EQ(result.first_failures[0].path, PiecePath(out_, 2));
  EXPECT_NE(result.first_failures[0].reason.code, 0);
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// The third read fails: the pieces written before it go and the one they replaced stays.
TEST_F(SplitterTest, ReadErrorPartWayUndoesTheSplit) {
  int reads = 0;
  // Blocks of 4: "a CR LF b", "CR LF c CR", then the failure.
  WriteBytes(input_, "a\r\nb\r\nc\r\nd\r\ne\r\n");
  WriteBytes(PiecePath(out_, 1), "old 1");
  const testing::FolderState before = ReadFolder(out_);
  SplitResult result = testing::SplitReadingThrough(
      input_, out_, Options(1, 4),
      [&](InputFile& input, char* buffer, std::size_t size, Reason* reason) {
        if (++reads < 3) return input.Read(buffer, size, reason);
        *reason = SystemReason(5);
        return std::int64_t{-1};
      });
  EXPECT_EQ(result.ending, Ending::kInputUnreadable);
  EXPECT_EQ(result.reason, SystemReason(5));
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_EQ(result.pieces_failed, 0);
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// No memory in a callback, on either thread, ends the split once every write has ended, as a
// failure that says so; one in the writes ends the reading too, at most as many blocks on as are
// in the pipeline. The split is undone.
TEST_F(SplitterTest, NoMemoryInACallbackIsAFailure) {
  std::string content;
  for (int i = 0; i < 100; ++i) content += "a\r\n";  // the first block completes piece 1
  WriteBytes(input_, content);
  for (bool in_writes : {true, false}) {
    SCOPED_TRACE(in_writes ? "in the writes" : "in the reading");
    SplitOptions options = Options(1, 4);
    if (in_writes) {
      options.on_piece = [](const PieceInfo&) { throw std::bad_alloc(); };
    } else {
      options.progress = [](std::uint64_t, std::uint64_t) { throw std::bad_alloc(); };
    }
    int reads = 0;
    SplitResult result = testing::SplitReadingThrough(
        input_, out_, options,
        [&](InputFile& input, char* buffer, std::size_t size, Reason* reason) {
          ++reads;
          return input.Read(buffer, size, reason);
        });
    EXPECT_EQ(result.ending, Ending::kFailed);
    EXPECT_EQ(result.reason, (Reason{Reason::Kind::kNoMemory, 0, {}}));
    EXPECT_LE(reads, 3);
    EXPECT_TRUE(FolderAsBefore(out_, {}));
  }
}

// Every piece's name is a folder: none can be written. All are in the one block read, so all
// are tried.
TEST_F(SplitterTest, EveryPieceFailedKeepsTheFirstTenAndTheCount) {
  for (std::int64_t k = 1; k <= 12; ++k) fs::create_directory(PiecePath(out_, k));
  WriteBytes(input_, Lines(1, 12, false));
  const testing::FolderState before = ReadFolder(out_);
  SplitResult result = SplitFile(input_, out_, Options(1));
  EXPECT_EQ(result.ending, Ending::kPiecesFailed);
  EXPECT_EQ(result.pieces_written, 0);
  EXPECT_EQ(result.pieces_failed, 12);
  ASSERT_EQ(result.first_failures.size(), kMaxListedFailures);
  for (std::size_t i = 0; i < kMaxListedFailures; ++i)
    EXPECT_EQ(result.first_failures[i].path, PiecePath(out_, static_cast<std::int64_t>(i) + 1));
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// No lock can be had where the folder should be: nothing is split.
TEST_F(SplitterTest, AFolderThatCannotBeLockedIsRefused) {
  NativePath not_a_folder = dir_ / "file";
  WriteBytes(not_a_folder, "");
  WriteBytes(input_, Lines(1, 12, false));
  SplitResult result = SplitFile(input_, not_a_folder, Options(1));
  EXPECT_EQ(result.ending, Ending::kFolderUnlockable);
  EXPECT_NE(result.reason.code, 0);
  EXPECT_EQ(result.pieces_written + result.pieces_failed, 0);
}

// Over 4 GiB of input whose text ends early: the size stays whole and the hole is never read.
TEST_F(SplitterTest, HugeInputWhoseTextEndsEarly) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + 100;
  testing::WriteSparse(input_, "a\r\nb\r\nc", size);
  std::uint64_t reported_total = 0, reported_done = 0;
  SplitOptions options = Options(2);
  options.progress = [&](std::uint64_t done, std::uint64_t total) {
    reported_done = done;
    reported_total = total;
  };
  SplitResult result = SplitFile(input_, out_, options);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(ReadPiecesAlone(out_), (Pieces{"a\r\nb", "c\r\n"}));
  EXPECT_EQ(reported_total, size);
  EXPECT_EQ(reported_done, kDefaultBlockSize);
}

}  // namespace
}  // namespace vevidav
