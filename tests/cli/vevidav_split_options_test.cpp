// vevidav-split's options end to end: the built program, from a file and from a pipe, against
// the whole-input model of the split.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/splitter.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/split_model.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;

// A stock list in code page 936: 编号,商品名称,数量 then rows of 苹果, 香蕉 and plain ones.
const std::string kStock =
    "\xB1\xE0\xBA\xC5,\xC9\xCC\xC6\xB7\xC3\xFB\xB3\xC6,\xCA\xFD\xC1\xBF\r\n"
    "1,\xC6\xBB\xB9\xFB,12\r\n"
    "2,\xCF\xE3\xBD\xB6,7\r\n"
    "3,pears,100\r\n"
    "4,\xC6\xBB\xB9\xFB \xCF\xE3\xBD\xB6,3\r\n"
    "5,plums and more plums,45\r\n"
    "6,x,0\r\n"
    "7,\xCF\xE3\xBD\xB6,1\r\n";

// UTF-8: 品名 then rows, two of them ending in 中, whose three bytes leave the pair rule with a
// high byte that takes the CR.
const std::string kUtf8 =
    "\xE5\x93\x81\xE5\x90\x8D\r\n"
    "a,\xE4\xB8\xAD\r\n"
    "b,1\r\n"
    "c,\xE4\xB8\xAD\r\n"
    "d,2\r\n"
    "e,3";

// The stock list as a Unix program writes it, with a CR inside one row (an LF line end's text).
std::string StockLf() {
  std::string text;
  for (char c : kStock) {
    if (c != '\r') text += c;
  }
  return text.insert(text.find("pears"), "\r");
}

// Two lines longer than 20 bytes among short ones.
const std::string kLong =
    "short\r\n" + std::string(40, 'x') + "\r\nab\r\ncd\r\n" + std::string(30, 'y') + "\r\nend";

// More than two of the splitter's 1 MiB read blocks.
std::string BigList() {
  std::string text = "\xB1\xE0\xBA\xC5\r\n";  // 编号
  for (int i = 1; i <= 300000; ++i) text += std::to_string(i) + ",\xC6\xBB\xB9\xFB\r\n";
  return text;
}

// Pieces of megabytes make a failure message nobody can read (and that takes long to make): a
// difference is told by its piece and place.
void ExpectSamePieces(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
  EXPECT_EQ(got.size(), wanted.size()) << "pieces";
  for (std::size_t k = 0; k < std::min(got.size(), wanted.size()); ++k) {
    if (got[k] == wanted[k]) continue;
    std::size_t at = 0;
    while (at < got[k].size() && at < wanted[k].size() && got[k][at] == wanted[k][at]) ++at;
    auto around = [at](const std::string& bytes) {
      std::size_t from = at < 20 ? 0 : at - 20;
      return ::testing::PrintToString(bytes.substr(from, 40));
    };
    ADD_FAILURE() << "piece " << k + 1 << ": " << got[k].size() << " bytes, " << wanted[k].size()
                  << " wanted; first difference at byte " << at << ": " << around(got[k])
                  << " where " << around(wanted[k]) << " was wanted";
  }
}

struct OptionRun {
  const char* name;
  std::string content;
  std::vector<std::string> args;  // before -d and the input
  SplitOptions rules;             // what the model is told
  // The summary between "N pieces of " and " written to"; with no piece, what follows
  // "no lines in <input>".
  std::string summary;
  // Standard error after the summary; {first} is the name of the model's first piece with an
  // oversized line.
  std::string err{};
  PieceNaming naming{};    // the names -a, --start and --extension make (the stem is --stem's)
  bool file_only = false;  // a pipe is refused (SplitChunksTest)
};

PieceNaming Named(int digits, std::int64_t start, const char* extension = ".txt") {
  PieceNaming naming;
  naming.digits = digits;
  naming.start = start;
  naming.extension = NativePath(extension).native();
  return naming;
}

void PrintTo(const OptionRun& c, std::ostream* os) { *os << c.name; }

const char kRejected[] =
    "vevidav-split: note: 2 CR LFs follow a single high byte and were not taken as line ends: "
    "those lines are joined with the next (the file may be UTF-8)\n";

const OptionRun kRuns[] = {
    {"plain", kStock, {"-n", "3"}, Rules(3), "up to 3 lines"},
    {"plain_default_count", kStock, {}, Rules(3000), "up to 3000 lines"},
    {"plain_nothing", "", {}, Rules(3000), ""},
    {"header",
     kStock,
     {"--header", "-n", "3"},
     Rules(3, 0, 1),
     "up to 3 lines, each starting with the header line,"},
    {"header_of_two",
     kStock,
     {"--header=2", "-n2"},
     Rules(2, 0, 2),
     "up to 2 lines, each starting with the 2 header lines,"},
    {"header_only",
     "\xB1\xE0\xBA\xC5\r\n",
     {"--header"},
     Rules(3000, 0, 1),
     " beyond the header line"},
    {"header_only_of_two",
     "a\r\nb",
     {"--header=2"},
     Rules(3000, 0, 2),
     " beyond the 2 header lines"},
    {"encoding_default_on_utf8", kUtf8, {"-n", "2"}, Rules(2), "up to 2 lines", kRejected},
    {"encoding_cp936",
     kUtf8,
     {"--encoding=cp936", "-n", "2"},
     Rules(2),
     "up to 2 lines",
     kRejected},
    {"encoding_utf8",
     kUtf8,
     {"--encoding=utf-8", "-n", "2"},
     Rules(2, 0, 0, false),
     "up to 2 lines"},
    {"encoding_bytes_header",
     kUtf8,
     {"--encoding", "bytes", "--header", "-n", "2"},
     Rules(2, 0, 1, false),
     "up to 2 lines, each starting with the header line,"},
    {"encoding_gbk", kStock, {"--encoding=GBK", "-n", "4"}, Rules(4), "up to 4 lines"},
    {"encoding_gb18030",
     kUtf8,
     {"--encoding=gb18030", "-n", "2"},
     Rules(2),
     "up to 2 lines",
     kRejected},
    {"encoding_gb2312", kStock, {"--encoding=GB2312", "-n", "4"}, Rules(4), "up to 4 lines"},
    {"bytes_alone", kStock, {"-C", "40"}, Rules(0, 40), "up to 40 bytes"},
    // 20 + 12 bytes, then three lines of 39, then 27 + 7: each limit ends some piece.
    {"bytes_and_lines",
     kStock,
     {"-C", "40", "-n", "3"},
     Rules(3, 40),
     "up to 3 lines and 40 bytes"},
    {"bytes_count_the_header",
     kStock,
     {"--header", "--max-bytes=50"},
     Rules(0, 50, 1),
     "up to 50 bytes, each starting with the header line,"},
    {"bytes_one_line_too_long",
     kLong,
     {"-C", "35"},
     Rules(0, 35),
     "up to 35 bytes",
     "vevidav-split: note: 1 line does not fit in 35 bytes with its CR LF: it has a piece of its "
     "own, {first}\n"},
    {"bytes_lines_too_long",
     kLong,
     {"-C20"},
     Rules(0, 20),
     "up to 20 bytes",
     "vevidav-split: note: 2 lines do not fit in 20 bytes with their CR LF: each has a piece of "
     "its own, the first is {first}\n"},
    {"bytes_lines_too_long_with_header",
     kLong,
     {"--header", "-C", "20", "-n", "5"},
     Rules(5, 20, 1),
     "up to 5 lines and 20 bytes, each starting with the header line,",
     "vevidav-split: note: 2 lines do not fit in 20 bytes with their CR LF and the header: each "
     "has a piece of its own, the first is {first}\n"},
    {"stem", kStock, {"--stem=part_", "-n", "3"}, Rules(3), "up to 3 lines"},
    {"stem_chinese", kStock, {"--stem", "库存 ", "-n", "5"}, Rules(5), "up to 5 lines"},
    {"verbose", kStock, {"--verbose", "-n", "3"}, Rules(3), "up to 3 lines"},
    // Eight pieces: the first two numbers of padded names as far as the last one they hold.
    {"padded_to_the_last_number",
     kStock,
     {"-n", "1", "-a", "1", "--start=2"},
     Rules(1),
     "up to 1 line",
     "",
     Named(1, 2)},
    {"padded_two_digits",
     kStock,
     {"-n1", "--suffix-length=2", "--start", "92"},
     Rules(1),
     "up to 1 line",
     "",
     Named(2, 92)},
    {"padded_wider", kStock, {"-n", "3", "-a", "4"}, Rules(3), "up to 3 lines", "", Named(4, 1)},
    {"start_zero", kStock, {"-n", "3", "--start=0"}, Rules(3), "up to 3 lines", "", Named(0, 0)},
    {"extension",
     kStock,
     {"-n", "3", "--extension=.csv"},
     Rules(3),
     "up to 3 lines",
     "",
     Named(0, 1, ".csv")},
    {"no_extension",
     kStock,
     {"-n", "3", "--extension="},
     Rules(3),
     "up to 3 lines",
     "",
     Named(0, 1, "")},
    {"names_together",
     kStock,
     {"--verbose", "--stem=s", "-a", "3", "--start=7", "--extension=.csv", "-n", "3"},
     Rules(3),
     "up to 3 lines",
     "",
     Named(3, 7, ".csv")},
    // Errors only: neither the summary nor the note.
    {"quiet", kUtf8, {"-q", "-n", "2"}, Rules(2), "up to 2 lines", kRejected},
    {"quiet_verbose",
     kStock,
     {"--verbose", "--quiet", "-n", "5", "--extension=.csv"},
     Rules(5),
     "up to 5 lines",
     "",
     Named(0, 1, ".csv")},
    {"verbose_nothing",
     "a\r\n",
     {"--verbose", "--header"},
     Rules(3000, 0, 1),
     " beyond the header line"},
    {"all_together",
     kUtf8,
     {"--verbose", "--stem=s", "-C", "20", "-n", "2", "--encoding=utf-8", "--header"},
     Rules(2, 20, 1, false),
     "up to 2 lines and 20 bytes, each starting with the header line,"},
    {"big_header",
     BigList(),
     {"--header", "-n", "70000"},
     Rules(70000, 0, 1),
     "up to 70000 lines, each starting with the header line,"},
    // The line limit never binds (the bytes end every piece first); it only keeps a splitter that
    // ignored -C from writing a piece per line.
    {"big_bytes",
     BigList(),
     {"-C", "300K", "-n", "100000", "--verbose"},
     Rules(100000, std::uint64_t{300} * 1024),
     "up to 100000 lines and 307200 bytes"},
    {"big_bytes_decimal",
     BigList(),
     {"-C", "300KB", "-n", "100000"},
     Rules(100000, 300000),
     "up to 100000 lines and 300000 bytes"},
    {"eol_lf",
     StockLf(),
     {"--eol=lf", "-n", "3"},
     EolRules(Rules(3), true, false),
     "up to 3 lines"},
    {"eol_crlf_any_case", kStock, {"--eol", "CRLF", "-n3"}, Rules(3), "up to 3 lines"},
    {"eol_lf_header_bytes",
     StockLf(),
     {"--eol=lf", "--header", "-C", "50"},
     EolRules(Rules(0, 50, 1), true, false),
     "up to 50 bytes, each starting with the header line,"},
    {"eol_lf_line_too_long",
     "ab\n" + std::string(30, 'x') + "\ncd",
     {"--eol=lf", "-C", "10"},
     EolRules(Rules(0, 10), true, false),
     "up to 10 bytes",
     "vevidav-split: note: 1 line does not fit in 10 bytes with its LF: it has a piece of its "
     "own, {first}\n"},
    {"keep_line_ends",
     kStock,
     {"--keep-line-ends", "-n", "3"},
     EolRules(Rules(3), false, true),
     "up to 3 lines"},
    {"keep_line_ends_lf_header_bytes",
     StockLf(),
     {"--keep-line-ends", "--eol=lf", "--header", "-C", "45", "--verbose"},
     EolRules(Rules(0, 45, 1), true, true),
     "up to 45 bytes, each starting with the header line,"},
    {"strict_on_a_good_text", kStock, {"--strict", "-n", "3"}, Rules(3), "up to 3 lines"},
    {"chunks",
     kStock,
     {"--chunks=3", "--verbose"},
     ChunkRules(3),
     "about equal size",
     "",
     {},
     true},
    {"chunks_header_keep_lf",
     StockLf(),
     {"--chunks", "2", "--header", "--keep-line-ends", "--eol=lf"},
     EolRules(ChunkRules(2, 1), true, true),
     "about equal size, each starting with the header line,",
     "",
     {},
     true},
    {"chunks_more_than_lines",
     "a\r\nb\r\n",
     {"--chunks=5"},
     ChunkRules(5),
     "about equal size",
     "vevidav-split: note: 5 pieces asked for, 2 written: a piece holds whole lines, and the text "
     "has too few of them or lines longer than a share\n",
     {},
     true},
};

class OptionRunTest : public ::testing::TestWithParam<OptionRun> {
 protected:
  OptionRunTest() : input_(dir_ / u8"库存 清单.txt"), out_(dir_ / u8"输出 目录") {
    fs::create_directory(out_);
  }

  // Runs the case with the input as a file or through a pipe, and checks everything it writes.
  void Check(bool from_stdin) {
    const OptionRun& c = GetParam();
    std::vector<cli::Argument> args;
    PieceNaming naming = c.naming;
    bool verbose = false;
    bool quiet = false;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      args.push_back(Arg(c.args[i]));
      if (c.args[i].rfind("--stem=", 0) == 0) naming.stem = Arg(c.args[i].substr(7));
      if (c.args[i] == "--stem") naming.stem = Arg(c.args[i + 1]);
      if (c.args[i] == "--verbose") verbose = true;
      if (c.args[i] == "-q" || c.args[i] == "--quiet") quiet = true;
    }
    args.push_back(Arg("-d"));
    args.push_back(out_.native());
    if (from_stdin) {
      args.push_back(Arg("-"));
    } else {
      WriteBytes(input_, c.content);
      args.push_back(input_.native());
    }
    ProcessResult run = RunWithArgs(SplitProgram(), args, from_stdin ? c.content : std::string());
    ModelSplit model = SplitModel(c.content, c.rules);
    auto count = static_cast<std::int64_t>(model.pieces.size());
    EXPECT_EQ(run.exit_code, 0) << run.err;

    ExpectSamePieces(ReadPiecesAlone(out_, naming), model.Bytes());

    // Standard output holds --verbose's list and nothing else.
    std::string out;
    if (verbose) {
      for (std::int64_t k = 1; k <= count; ++k) {
        const ModelPiece& piece = model.pieces[static_cast<std::size_t>(k - 1)];
        out += Shown(PiecePath(out_, naming, k)) + "\t" + std::to_string(piece.lines) + "\t" +
               std::to_string(piece.bytes.size()) + "\n";
      }
    }
    EXPECT_EQ(run.out, out);

    std::string name = Shown(PiecePath(NativePath(), naming, 1));
    if (count > 1) {
      name += " " + Shown(NativePath(u8"…")) + " " + Shown(PiecePath(NativePath(), naming, count));
    }
    std::string err;
    if (count == 0) {
      err = "vevidav-split: no lines in " +
            (from_stdin ? std::string("standard input") : "'" + Shown(input_) + "'") + c.summary +
            ": nothing written\n";
    } else {
      err = "vevidav-split: " + std::to_string(count) + (count == 1 ? " piece" : " pieces") +
            " of " + c.summary + " written to " + Shown(out_) + " (" + name + ")\n";
    }
    err += c.err;
    if (auto at = err.find("{first}"); at != std::string::npos) {
      err.replace(at, 7, Shown(PiecePath(NativePath(), naming, model.first_oversized_piece)));
    }
    EXPECT_EQ(run.err, quiet ? "" : err);
  }

  TempDir dir_;
  NativePath input_;
  NativePath out_;
};

TEST_P(OptionRunTest, FromAFile) { Check(false); }

TEST_P(OptionRunTest, FromStandardInput) {
  if (!GetParam().file_only) Check(true);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Shares of a generated list: each piece but the last ends with the first line that ends at or
// past the end of its share, so it is within one line of an equal share; joined, they are the list.
TEST(SplitChunksTest, PiecesWithinOneLineOfEqualShares) {
  TempDir dir;
  const NativePath input = dir / "list.txt";
  ProcessResult made = RunProgram(
      {StocklistProgram().native(), Arg("--lines"), Arg("20000"), Arg("--seed"), Arg("5")});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  WriteBytes(input, made.out);
  std::size_t longest = 0;
  for (std::size_t at = 0, end = 0; at < made.out.size(); at = end + 2) {
    end = made.out.find("\r\n", at);
    longest = std::max(longest, end - at + 2);
  }
  for (std::uint64_t n : {1, 2, 7, 64}) {
    SCOPED_TRACE(n);
    const NativePath out = dir / ("out" + std::to_string(n));
    fs::create_directory(out);
    ProcessResult run = RunWithArgs(SplitProgram(), {Arg("--chunks=" + std::to_string(n)),
                                                     Arg("-d"), out.native(), input.native()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> pieces = ReadPiecesAlone(out);
    ASSERT_EQ(pieces.size(), n);
    std::string joined;
    for (std::uint64_t k = 1; k <= n; ++k) {
      joined += pieces[k - 1];
      if (k == n) break;
      joined += "\r\n";
      const std::uint64_t share_end = made.out.size() * k / n;
      EXPECT_GE(joined.size(), share_end) << "piece " << k;
      EXPECT_LT(joined.size(), share_end + longest) << "piece " << k;
    }
    EXPECT_TRUE(joined == made.out);
  }
}

// A pipe's size is not known before it is read to the end: refused before anything is written.
TEST(SplitChunksTest, RefusesAPipe) {
  TempDir dir;
  ProcessResult run = RunWithArgs(
      SplitProgram(), {Arg("--chunks=2"), Arg("-d"), dir.path().native(), Arg("-")}, "a\r\nb\r\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "vevidav-split: standard input is a stream, whose size is not known: --chunks needs a "
            "file (give its name, or redirect it with <); nothing written\n");
  EXPECT_EQ(ListDir(dir.path()), std::vector<NativePath>{});
}

struct StrictCase {
  const char* name;
  std::string content;
  std::vector<std::string> args;
  std::string refused;  // what --strict says after "refused with --strict: "
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class StrictTest : public ::testing::TestWithParam<StrictCase> {};

// What is otherwise a note fails the split, and the folder (an earlier split's pieces, the input
// among them) is as it was.
TEST_P(StrictTest, RefusesTheTextAndChangesNothing) {
  const StrictCase& c = GetParam();
  TempDir dir;
  const NativePath input = dir / "in.txt";
  WriteBytes(input, c.content);
  WriteBytes(PiecePath(dir.path(), 1), "an earlier piece\r\n");
  WriteBytes(PiecePath(dir.path(), 2), "another\r\n");
  const FolderState before = ReadFolder(dir.path());
  std::vector<cli::Argument> args{Arg("--strict"), Arg("-n1"), Arg("-d"), dir.path().native()};
  for (const std::string& a : c.args) args.push_back(Arg(a));
  args.push_back(input.native());
  ProcessResult run = RunWithArgs(SplitProgram(), args);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: refused with --strict: " + c.refused +
                         "\nvevidav-split: nothing changed in " + Shown(dir.path()) +
                         ": the split was undone\n");
  EXPECT_TRUE(FolderAsBefore(dir.path(), before));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrictTest,
    ::testing::Values(
        StrictCase{"lf_only",
                   "a\nb\n",
                   {},
                   "no CR LF line end in the file (only LF or CR): it was taken as one line; for "
                   "LF line ends give --eol=lf"},
        StrictCase{"cr_only_under_eol_lf",
                   "a\rb\r",
                   {"--eol=lf"},
                   "no LF line end in the file (only CR): it was taken as one line"},
        StrictCase{"utf8",
                   kUtf8,
                   {},
                   "2 CR LFs follow a single high byte and were not taken as line ends: those "
                   "lines are joined with the next (the file may be UTF-8)"},
        StrictCase{"utf16",
                   std::string("\xFF\xFE"
                               "a\0\r\0\n\0",
                               8),
                   {},
                   "byte 4 is a zero byte: the 5 bytes from there to the end were not split (the "
                   "file may not be ANSI text, for example Unicode)"},
        StrictCase{"zero_byte_after_lines",
                   std::string("a\r\nb\r\n\0x", 8),
                   {"--keep-line-ends"},
                   "byte 7 is a zero byte: the 2 bytes from there to the end were not split (the "
                   "file may not be ANSI text, for example Unicode)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The notes name pieces by the stem too.
TEST(SplitStemTest, NotesStalePiecesByTheStem) {
  TempDir dir;
  NativePath input = dir / "in.txt";
  WriteBytes(input, "a\r\nb\r\nc\r\n");
  cli::Argument stem = Arg("part_");
  WriteBytes(PiecePath(dir.path(), stem, 3), "old");
  WriteBytes(PiecePath(dir.path(), 3), "another stem's");
  ProcessResult run = RunWithArgs(SplitProgram(), {Arg("--stem=part_"), Arg("-n2"), Arg("-d"),
                                                   dir.path().native(), input.native()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vevidav-split: 2 pieces of up to 2 lines written to " + Shown(dir.path()) +
                         " (part_1.txt " + Shown(NativePath(u8"…")) + " part_2.txt)\n" +
                         "vevidav-split: note: part_3.txt in " + Shown(dir.path()) +
                         " is left from an earlier split, not part of this one: delete it before "
                         "importing\n");
  EXPECT_EQ(ReadBytes(PiecePath(dir.path(), stem, 1)), "a\r\nb");
  EXPECT_EQ(ReadBytes(PiecePath(dir.path(), stem, 2)), "c\r\n");
  EXPECT_EQ(ReadBytes(PiecePath(dir.path(), 3)), "another stem's");
}

// The stale-piece scan follows the padded names, and stops where they end: 实时库存10.txt is no
// piece of -a 1.
TEST(SplitNamesTest, NotesStalePiecesByThePaddedNames) {
  TempDir dir;
  NativePath input = dir / "in.txt";
  WriteBytes(input, "a\r\nb\r\n");
  const PieceNaming naming = Named(1, 7, ".csv");
  // Pieces 3 and 4 of an earlier split with the same names would be 9 and 10: 10 is none.
  WriteBytes(PiecePath(dir.path(), naming, 3), "old");
  WriteBytes(dir / u8"实时库存10.csv", "not a piece");
  ProcessResult run = RunWithArgs(
      SplitProgram(), {Arg("-n1"), Arg("-a1"), Arg("--start=7"), Arg("--extension=.csv"), Arg("-d"),
                       dir.path().native(), input.native()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "vevidav-split: 2 pieces of up to 1 line written to " + Shown(dir.path()) +
                         " (" + Shown(NativePath(u8"实时库存7.csv … 实时库存8.csv")) +
                         ")\nvevidav-split: note: " + Shown(NativePath(u8"实时库存9.csv")) +
                         " in " + Shown(dir.path()) +
                         " is left from an earlier split, not part of this one: delete it before "
                         "importing\n");
  EXPECT_EQ(ReadBytes(PiecePath(dir.path(), naming, 1)), "a");
  EXPECT_EQ(ReadBytes(PiecePath(dir.path(), naming, 2)), "b");
}

struct NamesEndCase {
  const char* name;
  int lines;  // of the input, one piece each
  std::vector<std::string> args;
  bool fits;
};

void PrintTo(const NamesEndCase& c, std::ostream* os) { *os << c.name; }

class NamesEndTest : public ::testing::TestWithParam<NamesEndCase> {
 protected:
  TempDir dir_;
};

// A split that needs one piece more than the digits can number is refused whole, from a file and
// from a pipe alike: the folder is as before, the pieces of an earlier split in it untouched.
TEST_P(NamesEndTest, RefusesTheSplitThatRunsOutOfNumbers) {
  const NamesEndCase& c = GetParam();
  std::string text;
  for (int i = 0; i < c.lines; ++i) text += std::to_string(i) + "\r\n";
  const NativePath input = dir_ / "in.txt";
  WriteBytes(input, text);
  const NativePath out = dir_ / "out";
  fs::create_directory(out);
  for (bool from_stdin : {false, true}) {
    SCOPED_TRACE(from_stdin ? "standard input" : "file");
    fs::remove_all(out);
    fs::create_directory(out);
    WriteBytes(out / u8"实时库存1.txt", "earlier");
    const FolderState before = ReadFolder(out);
    std::vector<cli::Argument> args{Arg("-n1")};
    for (const std::string& a : c.args) args.push_back(Arg(a));
    args.push_back(Arg("-d"));
    args.push_back(out.native());
    args.push_back(from_stdin ? Arg("-") : input.native());
    ProcessResult run = RunWithArgs(SplitProgram(), args, from_stdin ? text : std::string());
    if (c.fits) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("vevidav-split: more pieces are needed than "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the split was undone"), std::string::npos) << run.err;
    EXPECT_TRUE(FolderAsBefore(out, before));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamesEndTest,
    ::testing::Values(NamesEndCase{"one_digit_nine", 9, {"-a", "1"}, true},
                      NamesEndCase{"one_digit_ten", 10, {"-a", "1"}, false},
                      NamesEndCase{"two_digits_to_99", 5, {"-a2", "--start=95"}, true},
                      NamesEndCase{"two_digits_past_99", 6, {"-a2", "--start=95"}, false},
                      NamesEndCase{"from_zero_ten", 10, {"-a1", "--start=0"}, true},
                      NamesEndCase{"from_zero_eleven", 11, {"-a1", "--start=0"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// -d makes the folder with its parents; a split that changes nothing leaves none of them.
TEST(OutputFolderTest, IsMadeForASplitAndTakenBackWithIt) {
  TempDir dir;
  const NativePath input = dir / "in.txt";
  WriteBytes(input, "a\r\nb\r\nc\r\n");
  const NativePath made = dir / u8"新" / "b" / "c";
  ProcessResult run =
      RunWithArgs(SplitProgram(), {Arg("-n2"), Arg("-d"), made.native(), input.native()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadPiecesAlone(made), (std::vector<std::string>{"a\r\nb", "c\r\n"}));

  // Refused once split (out of numbers), and before (no input).
  const NativePath refused = dir / "x" / "y";
  run = RunWithArgs(SplitProgram(), {Arg("-n1"), Arg("-a1"), Arg("--start=9"), Arg("-d"),
                                     refused.native(), input.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "x")) << run.err;
  run = RunWithArgs(SplitProgram(), {Arg("-d"), refused.native(), (dir / "missing.txt").native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "x")) << run.err;

  // Under a file no folder can be made.
  run = RunWithArgs(SplitProgram(), {Arg("-d"), (input / "sub").native(), input.native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.rfind(
                "vevidav-split: cannot create output folder '" + Shown(input / "sub") + "': ", 0),
            0u)
      << run.err;
}

// --quiet: nothing at all when the split succeeds, even with a note to give; the error when not.
TEST(QuietTest, SaysOnlyErrors) {
  TempDir dir;
  const NativePath input = dir / "in.txt";
  WriteBytes(input, "a\nb\n");                  // no CR LF: a note
  WriteBytes(PiecePath(dir.path(), 2), "old");  // a stale piece: another note
  ProcessResult run =
      RunWithArgs(SplitProgram(), {Arg("-q"), Arg("-d"), dir.path().native(), input.native()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(PiecePath(dir.path(), 1)), "a\nb\n\r\n");

  run = RunWithArgs(SplitProgram(), {Arg("--quiet"), Arg("-d"), dir.path().native(),
                                     (dir / "missing.txt").native()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("vevidav-split: cannot read '", 0), 0u) << run.err;
}

}  // namespace
}  // namespace vevidav::testing
