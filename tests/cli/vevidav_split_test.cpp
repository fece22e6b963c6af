// vevidav-split end to end: the built program on real files, its exit status, its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/words.h"
#include "engine/splitter.h"
#include "tests/cli/cli_test_support.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;

// "1\r\n2\r\n…" up to `count`.
std::string NumberedLines(int count) {
  // Appends each number with CR LF, so NumberedLines(3) is "1\r\n2\r\n3\r\n": every line, the last
  // one included, ends in CR LF, and a count of 0 gives an empty string.
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

// Chinese names with a space in them: they reach the program intact only through wide
// arguments on Windows and proper quoting.
class VevidavSplitTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: dir_ first, so that input_ and out_ can name paths
  // inside it, then cwd_ from dir_'s path; the default-folder test expects pieces in dir_ when no
  // -d is given.
  VevidavSplitTest()
      : input_(dir_ / u8"库存 清单.txt"), out_(dir_ / u8"输出 目录"), cwd_(dir_.path()) {
    // The output folder exists and is empty before every test, which is what lets
    // ExpectNothingWritten compare its listing with an empty vector.
    std::filesystem::create_directory(out_);
  }

  ProcessResult Split(const std::vector<cli::Argument>& args) {
    return RunWithArgs(SplitProgram(), args);
  }

  // Everything a failed or refused run must leave as it was.
  void ExpectNothingWritten() {
    EXPECT_EQ(ListDir(out_), std::vector<NativePath>{});
    EXPECT_EQ(LeftInStaging(out_), std::vector<NativePath>{});
    // dir_ may hold only the output folder and, if the test wrote it, the input; the expected
    // names are sorted before being compared with ListDir's result, as the stock-list test also
    // does.
    std::vector<NativePath> expected{out_.filename()};
    if (std::filesystem::exists(input_)) expected.push_back(input_.filename());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListDir(dir_.path()), expected);
  }

  TempDir dir_;
  NativePath input_;
  NativePath out_;
  CurrentFolder cwd_;
};

TEST_F(VevidavSplitTest, SplitsAGeneratedStockListIntoExactPieces) {
  // 4321 lines give five pieces at -n 1000: four of 1000 lines and a last one of 321.
  ProcessResult made = RunProgram(
      {StocklistProgram().native(), Arg("--lines"), Arg("4321"), Arg("--seed"), Arg("7")});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  WriteBytes(input_, made.out);

  std::vector<std::string> lines;
  // Cuts the output at each CR LF and steps past both bytes; if any text follows the last CR LF,
  // the assertion stops the test.
  for (std::size_t at = 0; at < made.out.size();) {
    std::size_t end = made.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "the list ends in CR LF";
    lines.push_back(made.out.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 4321u);
  // Code page 936 product names: 商品名称 in the header.
  EXPECT_NE(lines[0].find("\xC9\xCC\xC6\xB7\xC3\xFB\xB3\xC6"), std::string::npos);

  ProcessResult run = Split({Arg("-n"), Arg("1000"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: 5 pieces of up to 1000 lines written to " + Shown(out_) +
                         " (" + PieceName(1) + " " + Shown(NativePath(u8"…")) + " " + PieceName(5) +
                         ")\n");

  std::vector<NativePath> names;
  for (int k = 1; k <= 5; ++k) {
    names.push_back(PiecePath(NativePath(), k));
    std::string expected;
    for (std::size_t i = std::size_t{1000} * (k - 1);
         i < std::min(std::size_t{1000} * k, lines.size()); ++i) {
      if (!expected.empty()) expected += "\r\n";
      expected += lines[i];
    }
    if (k == 5) expected += "\r\n";  // the shorter last piece ends every line
    EXPECT_EQ(ReadBytes(PiecePath(out_, k)), expected) << "piece " << k;
  }
  // Sorted so that the comparison also shows that nothing but the five pieces is in the folder.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ListDir(out_), names);
}

TEST_F(VevidavSplitTest, WritesPiecesOf3000LinesIntoTheCurrentFolderByDefault) {
  // 3001 lines at the default of 3000 make one full piece and a second piece of a single line.
  WriteBytes(input_, NumberedLines(3001));
  // Only the bare file name is given, so it is found through the current folder, and the pieces go
  // there too.
  ProcessResult run = Split({input_.filename().native()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: 2 pieces of up to 3000 lines written to " +
                         Shown(std::filesystem::current_path()) + " (" + PieceName(1) + " " +
                         Shown(NativePath(u8"…")) + " " + PieceName(2) + ")\n");
  std::string all = NumberedLines(3000);
  // all.size() - 2 drops the last CR LF, since a full piece does not end in one; the short last
  // piece, "3001\r\n", keeps it.
  EXPECT_EQ(ReadBytes(dir_ / PiecePath(NativePath(), 1)), all.substr(0, all.size() - 2));
  EXPECT_EQ(ReadBytes(dir_ / PiecePath(NativePath(), 2)), "3001\r\n");
}

// One run at --lines=2: an empty pieces list means the "no lines" message and no file written; err
// is whatever must follow the summary or that message.
struct SmallCase {
  const char* name;
  std::string content;
  std::vector<std::string> pieces;  // none: nothing written
  std::string err{};                // an initializer, so that cases may leave it out
};

// gtest prints a failing parameter through this overload, so a failure shows the case's name
// rather than its bytes.
void PrintTo(const SmallCase& c, std::ostream* os) { *os << c.name; }

// Inheriting the fixture gives each case the same input_, out_ and folder checks as the plain
// tests.
class SmallInputTest : public VevidavSplitTest, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(SmallInputTest, SaysWhatWasWritten) {
  const SmallCase& c = GetParam();
  WriteBytes(input_, c.content);
  ProcessResult run =
      Split({Arg("--lines=2"), Arg("--output-dir=") + out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  if (c.pieces.empty()) {
    EXPECT_EQ(run.err,
              "vevidav-split: no lines in '" + Shown(input_) + "': nothing written\n" + c.err);
    ExpectNothingWritten();
    return;
  }
  // One piece is named alone; for more, the first and last are joined by the ellipsis, as in
  // "piece 1 … piece 2".
  std::string names = PieceName(1);
  if (c.pieces.size() > 1) {
    names += " " + Shown(NativePath(u8"…")) + " " + PieceName(static_cast<int>(c.pieces.size()));
  }
  // The word changes with the count: "1 piece" but "2 pieces".
  EXPECT_EQ(run.err, "vevidav-split: " + std::to_string(c.pieces.size()) +
                         (c.pieces.size() == 1 ? " piece" : " pieces") +
                         " of up to 2 lines written to " + Shown(out_) + " (" + names + ")\n" +
                         c.err);
  // An assertion, so that a wrong count stops before reading pieces that may not exist.
  ASSERT_EQ(ListDir(out_).size(), c.pieces.size());
  for (std::size_t k = 0; k < c.pieces.size(); ++k) {
    EXPECT_EQ(ReadBytes(PiecePath(out_, static_cast<std::int64_t>(k + 1))), c.pieces[k]);
  }
}

// The three_lines trace: "a\r\nb\r\nc" at 2 lines makes "a\r\nb" and "c", and "c" gains CR LF
// because it ends the last piece. zero_byte_first is built with an explicit length of 7 so that
// the leading zero byte stays in the string; with byte 1 a zero, nothing is split and all 7 bytes
// are reported.
INSTANTIATE_TEST_SUITE_P(
    Contents, SmallInputTest,
    ::testing::Values(SmallCase{"empty", "", {}},
                      SmallCase{"zero_byte_first",
                                std::string("\0a\r\nb\r\n", 7),
                                {},
                                "vevidav-split: note: byte 1 is a zero byte: the 7 bytes from "
                                "there to the end were not split (the file may not be ANSI text, "
                                "for example Unicode)\n"},
                      SmallCase{"one_line", "a\r\n", {"a\r\n"}},
                      SmallCase{"three_lines", "a\r\nb\r\nc", {"a\r\nb", "c\r\n"}},
                      // B0 A1 (啊) before the CR: the line end is found after a whole character.
                      SmallCase{"double_byte", "\xB0\xA1\r\nx\r\ny", {"\xB0\xA1\r\nx", "y\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// rfind(text, 0) == 0 is a starts-with test: the output must equal the library's text and also
// begin with the expected first line.
TEST_F(VevidavSplitTest, HelpAndVersionGoToStandardOutput) {
  ProcessResult version = Split({Arg("--version")});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, cli::VersionText(cli::Language::kEnglish));
  EXPECT_EQ(version.out.rfind("vevidav-split 2.0.0.4\n", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");

  // Only on Windows is "/?" asked for help; elsewhere it is a path, as the next test checks.
  std::vector<std::string> asking_for_help = {"--help", "-h"};
#ifdef _WIN32
  asking_for_help.push_back("/?");
#endif
  for (const std::string& option : asking_for_help) {
    SCOPED_TRACE(option);
    ProcessResult help = Split({Arg(option)});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out, cli::HelpText(cli::Language::kEnglish));
    EXPECT_EQ(help.out.rfind("Usage: vevidav-split [OPTION]... FILE\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  ExpectNothingWritten();
}

#ifndef _WIN32
// Taken as a file that cannot be read, so the status is 1, the status of a failed run, and not 2,
// the status of a usage error.
TEST_F(VevidavSplitTest, TakesSlashQuestionMarkForAFileName) {
  ProcessResult run = Split({Arg("/?")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("vevidav-split: cannot read '/?': ", 0), 0u) << run.err;
}
#endif

class UsageErrorTest : public VevidavSplitTest,
                       public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(UsageErrorTest, ExitsWith2AndTouchesNothing) {
  WriteBytes(input_, "a\r\nb\r\n");
  std::vector<cli::Argument> args;
  for (const std::string& a : GetParam()) {
    // "IN" and "OUT" stand for the real input and output paths, so the same lists work in every
    // temporary folder.
    args.push_back(a == "IN" ? input_.native() : a == "OUT" ? out_.native() : Arg(a));
  }
  ProcessResult run = Split(args);
  // Every list is refused before anything is read or written; the input exists, so
  // ExpectNothingWritten expects it beside the output folder.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("vevidav-split: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("Try 'vevidav-split --help' for more information.\n"), std::string::npos);
  ExpectNothingWritten();
}

// Cases are named by their index, so putting a new list in the middle renames every case after it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-d", "OUT"},
                      std::vector<std::string>{"-n", "0", "-d", "OUT", "IN"},
                      std::vector<std::string>{"--lines=99999999999", "-d", "OUT", "IN"},
                      std::vector<std::string>{"-x", "-d", "OUT", "IN"},
                      std::vector<std::string>{"-d", "OUT", "IN", "IN"},
                      std::vector<std::string>{"IN", "-d"},
                      std::vector<std::string>{"--stem=", "-d", "OUT", "IN"},
                      std::vector<std::string>{"--stem=sub/part", "-d", "OUT", "IN"},
                      std::vector<std::string>{"--header=0", "-d", "OUT", "IN"},
                      std::vector<std::string>{"--encoding=latin1", "-d", "OUT", "IN"},
                      std::vector<std::string>{"-C", "0", "-d", "OUT", "IN"},
                      std::vector<std::string>{"-d", "OUT", "-", "IN"},
                      std::vector<std::string>{"--eol=cr", "-d", "OUT", "IN"},
                      std::vector<std::string>{"--chunks=3", "-n", "5", "-d", "OUT", "IN"},
                      std::vector<std::string>{"-C", "1K", "-d", "OUT", "IN", "--chunks", "2"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(VevidavSplitTest, NamesAnInputItCannotRead) {
  ProcessResult run = Split({Arg("-d"), out_.native(), Arg("no such file.txt")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  std::string start = "vevidav-split: cannot read 'no such file.txt': ";
  EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
  // The system's reason, on one line, then that the folder is as it was.
  std::size_t end = run.err.find('\n');
  ASSERT_NE(end, std::string::npos) << run.err;
  // The reason must be more than empty: the first newline comes after the fixed start, and
  // everything after that line is the single undo line.
  EXPECT_GT(end, start.size()) << run.err;
  EXPECT_EQ(run.err.substr(end + 1),
            "vevidav-split: nothing changed in " + Shown(out_) + ": the split was undone\n");
  ExpectNothingWritten();
}

// Not the system's word for it (Windows says access denied, Linux "Is a directory").
TEST_F(VevidavSplitTest, SaysThatAFolderGivenAsTheFileIsAFolder) {
  NativePath folder = dir_ / u8"库存 目录.txt";
  std::filesystem::create_directory(folder);
  NativePath with_separator = folder;
  with_separator += NativePath::preferred_separator;
  // Five spellings of one folder: its bare name, its full path, the path with a trailing
  // separator, ".", and the output folder's own name; each must get the same message and leave
  // both folders empty.
  for (const NativePath& given :
       {folder.filename(), folder, with_separator, NativePath("."), out_.filename()}) {
    SCOPED_TRACE(Shown(given));
    ProcessResult run = Split({Arg("-d"), out_.native(), given.native()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vevidav-split: '" + Shown(given) + "' is a folder, not a file\n");
    EXPECT_EQ(ListDir(out_), std::vector<NativePath>{});
    EXPECT_EQ(ListDir(folder), std::vector<NativePath>{});
  }
}

// A missing one is made (see OutputFolderTest); a file is no folder.
TEST_F(VevidavSplitTest, RefusesAnOutputFolderThatIsAFile) {
  WriteBytes(input_, "a\r\n");
  // The input file is also given as the output folder, so the output check must refuse it before
  // anything is written.
  ProcessResult run = Split({Arg("-d"), input_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: output folder '" + Shown(input_) + "' is not a folder\n");
  ExpectNothingWritten();
}

// One piece cannot be written: the split is undone, so piece 1 is not left and the old piece 3
// is not replaced.
TEST_F(VevidavSplitTest, UndoesTheSplitWhenAPieceCannotBeWritten) {
  WriteBytes(input_, NumberedLines(5));
  // A folder where piece 2 should go: it cannot be created, even by root.
  std::filesystem::create_directory(PiecePath(out_, 2));
  WriteBytes(PiecePath(out_, 3), "old 3");
  // The snapshot is taken after piece 2's blocking folder and the old piece 3 are in place, so
  // FolderAsBefore checks that neither was touched and that piece 1 is gone.
  const FolderState before = ReadFolder(out_);
  ProcessResult run = Split({Arg("-n2"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  std::string start = "vevidav-split: cannot write '" + Shown(PiecePath(out_, 2)) + "': ";
  ASSERT_EQ(run.err.rfind(start, 0), 0u) << run.err;
  std::size_t end = run.err.find('\n');
  EXPECT_GT(end, start.size()) << "the system's reason";
  EXPECT_EQ(run.err.substr(end + 1),
            "vevidav-split: nothing changed in " + Shown(out_) + ": the split was undone\n");
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// All in the one block read: every piece is tried before the split is undone.
TEST_F(VevidavSplitTest, ListsTenFailedPiecesAndCountsTheRest) {
  WriteBytes(input_, NumberedLines(14));
  // With -n 1, the 14 lines make 14 pieces; folders block pieces 1 to 13, so 13 fail and only
  // piece 14 could be written.
  for (int k = 1; k <= 13; ++k) std::filesystem::create_directory(PiecePath(out_, k));
  const FolderState before = ReadFolder(out_);
  ProcessResult run = Split({Arg("-n"), Arg("1"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < run.err.size();) {
    std::size_t end = run.err.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(run.err.substr(at, end - at));
    at = end + 1;
  }
  // 12 lines of output: one error for each of pieces 1 to 10, one line counting the other 3, and
  // the undo line.
  ASSERT_EQ(lines.size(), 12u) << run.err;
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(
        lines[k - 1].rfind("vevidav-split: cannot write '" + Shown(PiecePath(out_, k)) + "': ", 0),
        0u)
        << lines[k - 1];
  }
  EXPECT_EQ(lines[10],
            "vevidav-split: " + Shown(NativePath(u8"…")) + " and 3 more pieces not written");
  EXPECT_EQ(lines[11],
            "vevidav-split: nothing changed in " + Shown(out_) + ": the split was undone");
  // Piece 14 could be written, yet it must not remain after the undo.
  EXPECT_TRUE(FolderAsBefore(out_, before)) << "no piece 14";
}

TEST_F(VevidavSplitTest, RefusesAFolderAnotherSplitIsWritingInto) {
  WriteBytes(input_, "a\r\nb\r\n");
  FolderLock other;
  // While the lock is held, the run must be refused with status 1; after Unlock the same command
  // must succeed.
  ASSERT_TRUE(LockAsAnotherSplit(out_, &other));
  ProcessResult run = Split({Arg("-n1"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: another split is writing into '" + Shown(out_) +
                         "': try again when it has finished\n");
  other.Unlock();
  ExpectNothingWritten();

  run = Split({Arg("-n1"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Two lines at -n1 give exactly two pieces, and nothing is left in the folder or in staging.
  EXPECT_EQ(ListDir(out_).size(), 2u) << "pieces 1 and 2, and nothing else";
  EXPECT_EQ(LeftInStaging(out_), std::vector<NativePath>{});
}

// The notes go to stderr after the summary, and the split still succeeds.
TEST_F(VevidavSplitTest, NotesWhatTheUserMustKnow) {
  // By the expected note, the CR LF here is not taken as a line end, and the other breaks are bare
  // LF, so the whole input is one line and a single piece; pieces 2 and 3 are left from before.
  WriteBytes(input_, "a\nb\n\xE4\xB8\xAD\r\nc");
  for (int k : {2, 3}) WriteBytes(PiecePath(out_, k), "old");
  ProcessResult run = Split({Arg("-n2"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  const std::string summary = "vevidav-split: 1 piece of up to 2 lines written to " + Shown(out_) +
                              " (" + PieceName(1) + ")\n";
  EXPECT_EQ(run.err, summary + "vevidav-split: note: " + PieceName(2) + " " +
                         Shown(NativePath(u8"…")) + " " + PieceName(3) + " in " + Shown(out_) +
                         " are left from an earlier split, not part of this one: delete them "
                         "before importing\n"
                         "vevidav-split: note: 1 CR LF follows a single high byte and was not "
                         "taken as a line end: those lines are joined with the next (the file "
                         "may be UTF-8)\n");
  // The one piece is the whole input with CR LF added after the final "c".
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a\nb\n\xE4\xB8\xAD\r\nc\r\n");

  // With only bare LF in the input and only old piece 2 left, the note about it uses the singular,
  // and a different note explains the missing CR LF.
  WriteBytes(input_, "a\nb\n");
  fs::remove(PiecePath(out_, 3));
  run = Split({Arg("-n2"), Arg("-d"), out_.native(), input_.native()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, summary + "vevidav-split: note: " + PieceName(2) + " in " + Shown(out_) +
                         " is left from an earlier split, not part of this one: delete it before "
                         "importing\n"
                         "vevidav-split: note: no CR LF line end in the file (only LF or CR): it "
                         "was taken as one line; for LF line ends give --eol=lf\n");
}

// The input is piece 1. When piece 2 cannot be written, the split is undone and the input left
// as it was; when its text ends at a zero byte, the original is kept under a .bak name, and named.
TEST_F(VevidavSplitTest, TheInputAsAPieceIsUnchangedOrKept) {
  // The input is piece 1 itself: four lines at -n2 need a piece 2, which the folder in its place
  // blocks, so the undo must leave the input's bytes unchanged.
  WriteBytes(PiecePath(out_, 1), NumberedLines(4));
  std::filesystem::create_directory(PiecePath(out_, 2));
  const FolderState before = ReadFolder(out_);
  ProcessResult run = Split({Arg("-n2"), Arg("-d"), out_.native(), PiecePath(out_, 1).native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.rfind("vevidav-split: cannot write '" + Shown(PiecePath(out_, 2)) + "': ", 0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("\nvevidav-split: nothing changed in " + Shown(out_) +
                         ": the split was undone\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(FolderAsBefore(out_, before));

  std::filesystem::remove(PiecePath(out_, 2));
  // Eight bytes given with an explicit length so that the zero bytes stay; byte 2 is a zero, so
  // only "a" is split, one line in piece 1, and the original is renamed to .bak.
  const std::string utf16 = std::string("a\0\r\0\n\0b\0", 8);
  WriteBytes(PiecePath(out_, 1), utf16);
  run = Split({Arg("-n2"), Arg("-d"), out_.native(), PiecePath(out_, 1).native()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find("vevidav-split: the original " + PieceName(1) + " is kept as " +
                         PieceName(1) + ".bak\n"),
            std::string::npos)
      << run.err;
  NativePath kept = PiecePath(out_, 1);
  kept += ".bak";
  // The .bak copy holds all 8 original bytes, while piece 1 now holds "a\r\n".
  EXPECT_EQ(ReadBytes(kept), utf16);
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a\r\n");
}

}  // namespace
}  // namespace vevidav::testing
