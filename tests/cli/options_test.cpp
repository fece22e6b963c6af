/*
 * Tests ParseCommandLine by building argument lists from UTF-8 literals and checking the
 * CommandLine it returns. Four parameterized suites share one pattern: each case carries its
 * arguments and what the parse must yield, and a custom name function turns the case into a gtest
 * test name. Accepted and option cases check the fields of a kSplit command. Refused cases check
 * for kUsageError and compare the English message after ConsoleText(NativePath(...)), so non-ASCII
 * text is compared in console form. The last two tests check that the English help names every
 * option and that each of its lines fits in 79 console columns.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace vevidav::cli {
namespace {

using testing::Arg;

// Turns each literal into the parser's Argument form through testing::Arg, in order. Reserving
// first means the loop never regrows the vector.
std::vector<Argument> Args(const std::vector<const char*>& utf8) {
  std::vector<Argument> args;
  args.reserve(utf8.size());
  for (const char* a : utf8) args.push_back(Arg(a));
  return args;
}

// Makes an argument usable inside a gtest test name by replacing every byte that is not a letter
// or digit with '_', so "--help" becomes "__help". The cast to unsigned char is needed because
// UTF-8 bytes are negative as char, and std::isalnum is undefined for negative values other than
// EOF.
std::string Name(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

// name becomes the test name. The other fields are what the parse must produce: the line count,
// the output folder and the input, with the two paths compared in native form.
struct AcceptedCase {
  const char* name;
  std::vector<const char*> args;
  std::int64_t lines;
  const char* output_dir;
  const char* input;
};

// gtest calls this overload when it prints a parameter, so a failure shows the case name instead
// of a raw byte dump of the struct.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedTest : public ::testing::TestWithParam<AcceptedCase> {};

// ASSERT rather than EXPECT: after a refusal the remaining fields mean nothing, so the test stops
// and prints the English reason instead.
TEST_P(AcceptedTest, GivesTheSplit) {
  const AcceptedCase& c = GetParam();
  CommandLine command = ParseCommandLine(Args(c.args));
  ASSERT_EQ(command.action, CommandLine::Action::kSplit)
      << UsageWords(Language::kEnglish, command.error);
  EXPECT_EQ(command.lines, c.lines);
  // Comparing native() with Arg() of the literal checks that the path is kept exactly as given,
  // even when it is "-n" or holds spaces and Chinese text.
  EXPECT_EQ(command.output_dir.native(), Arg(c.output_dir));
  EXPECT_EQ(command.input.native(), Arg(c.input));
}

// With no options the count is 3000 and the folder is ".". A value may be glued, separate or, for
// long options, follow '='. Leading zeros are accepted ("000000000000500" gives 500). A later
// option overrides an earlier one even when it comes after the file, and -d takes the next
// argument even when it looks like an option. After "--", "-d" is the file.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, AcceptedTest,
    ::testing::Values(
        AcceptedCase{"defaults", {"f.txt"}, 3000, ".", "f.txt"},
        AcceptedCase{"short_separate", {"-n", "500", "f"}, 500, ".", "f"},
        AcceptedCase{"short_glued", {"-n500", "f"}, 500, ".", "f"},
        AcceptedCase{"long_separate", {"--lines", "500", "f"}, 500, ".", "f"},
        AcceptedCase{"long_equals", {"--lines=500", "f"}, 500, ".", "f"},
        AcceptedCase{"one_line", {"-n", "1", "f"}, 1, ".", "f"},
        AcceptedCase{"largest", {"-n", "2147483647", "f"}, 2147483647, ".", "f"},
        AcceptedCase{"leading_zeros", {"-n", "000000000000500", "f"}, 500, ".", "f"},
        AcceptedCase{"dir_short_separate", {"-d", "out", "f"}, 3000, "out", "f"},
        AcceptedCase{"dir_short_glued", {"-dout", "f"}, 3000, "out", "f"},
        AcceptedCase{"dir_long_separate", {"--output-dir", "out", "f"}, 3000, "out", "f"},
        AcceptedCase{"dir_long_equals", {"--output-dir=out", "f"}, 3000, "out", "f"},
        AcceptedCase{"dir_that_looks_like_an_option", {"-d", "-n", "f"}, 3000, "-n", "f"},
        AcceptedCase{"options_after_the_file", {"f", "-n", "7", "-d", "o"}, 7, "o", "f"},
        AcceptedCase{"last_one_counts", {"-n", "5", "f", "--lines=6"}, 6, ".", "f"},
        AcceptedCase{"double_dash_ends_options", {"-n", "2", "--", "-d"}, 2, ".", "-d"},
        AcceptedCase{"chinese_names",
                     {"-d", "输出 目录", "库存清单.txt"},
                     3000,
                     "输出 目录",
                     "库存清单.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// error is the expected English message, compared with what UsageWords renders for the parser's
// error.
struct RefusedCase {
  const char* name;
  std::vector<const char*> args;
  const char* error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, IsAUsageError) {
  const RefusedCase& c = GetParam();
  // Each refused case must end as a usage error, never as help, version or a split.
  CommandLine command = ParseCommandLine(Args(c.args));
  EXPECT_EQ(command.action, CommandLine::Action::kUsageError);
  // Messages are in the console's code page, so a Chinese argument shows as on Windows it would.
  EXPECT_EQ(UsageWords(Language::kEnglish, command.error), ConsoleText(NativePath(Arg(c.error))));
}

// v is pasted by string-literal concatenation, so it must itself be a literal. The same holds for
// every message macro below.
#define BAD_LINES(v) \
  "invalid number of lines '" v "': give a whole number from 1 to 2147483647, digits only"

// The count accepts only ASCII digits with a value from 1 to 2147483647. "000" is zero and is
// refused even though leading zeros are otherwise allowed. 2147483648 and a 23-digit number are
// refused rather than wrapped. "-n f" takes f as the count, so the error is about the number, not
// a missing file. In first_problem_wins, "-x" is reported although a later --help would otherwise
// win.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, RefusedTest,
    ::testing::Values(
        RefusedCase{"nothing", {}, "no file to split"},
        RefusedCase{"only_options", {"-n", "5", "-d", "o"}, "no file to split"},
        RefusedCase{"two_files", {"a", "b"}, "one file at a time: extra operand 'b'"},
        RefusedCase{"two_files_after_double_dash",
                    {"--", "a", "-b"},
                    "one file at a time: extra operand '-b'"},
        RefusedCase{"empty_file_name", {""}, "the file name is empty"},
        RefusedCase{"unknown_short", {"-x", "f"}, "unknown option '-x'"},
        RefusedCase{"unknown_long", {"--silent", "f"}, "unknown option '--silent'"},
        RefusedCase{"unknown_long_with_value", {"--foo=1", "f"}, "unknown option '--foo'"},
        RefusedCase{"long_name_run_on", {"--lines5", "f"}, "unknown option '--lines5'"},
        RefusedCase{"help_glued", {"-hx"}, "unknown option '-hx'"},
        RefusedCase{"help_with_value", {"--help=1"}, "option '--help' takes no value"},
        RefusedCase{"version_with_value", {"--version=1"}, "option '--version' takes no value"},
        RefusedCase{"short_lines_at_end", {"f", "-n"}, "option '-n' needs a value"},
        RefusedCase{"long_lines_at_end", {"f", "--lines"}, "option '--lines' needs a value"},
        RefusedCase{"short_dir_at_end", {"f", "-d"}, "option '-d' needs a value"},
        RefusedCase{
            "long_dir_at_end", {"f", "--output-dir"}, "option '--output-dir' needs a value"},
        RefusedCase{"empty_dir", {"-d", "", "f"}, "the output folder name is empty"},
        RefusedCase{"empty_dir_equals", {"--output-dir=", "f"}, "the output folder name is empty"},
        RefusedCase{"zero", {"-n", "0", "f"}, BAD_LINES("0")},
        RefusedCase{"zeros", {"-n", "000", "f"}, BAD_LINES("000")},
        RefusedCase{"negative", {"-n", "-5", "f"}, BAD_LINES("-5")},
        RefusedCase{"plus_sign", {"-n", "+7", "f"}, BAD_LINES("+7")},
        RefusedCase{"leading_space", {"-n", " 7", "f"}, BAD_LINES(" 7")},
        RefusedCase{"trailing_space", {"-n", "7 ", "f"}, BAD_LINES("7 ")},
        RefusedCase{"fraction", {"-n", "3.5", "f"}, BAD_LINES("3.5")},
        RefusedCase{"trailing_letters", {"-n", "12abc", "f"}, BAD_LINES("12abc")},
        RefusedCase{"exponent", {"-n", "1e3", "f"}, BAD_LINES("1e3")},
        RefusedCase{"hexadecimal", {"-n", "0x10", "f"}, BAD_LINES("0x10")},
        RefusedCase{"full_width_digits", {"-n", "５００", "f"}, BAD_LINES("５００")},
        RefusedCase{"empty_count", {"-n", "", "f"}, BAD_LINES("")},
        RefusedCase{"empty_count_equals", {"--lines=", "f"}, BAD_LINES("")},
        RefusedCase{"one_too_many", {"-n", "2147483648", "f"}, BAD_LINES("2147483648")},
        RefusedCase{"far_too_many", {"-n", "99999999999", "f"}, BAD_LINES("99999999999")},
        RefusedCase{"beyond_64_bits",
                    {"-n", "99999999999999999999999", "f"},
                    BAD_LINES("99999999999999999999999")},
        RefusedCase{"file_taken_as_count", {"-n", "f"}, BAD_LINES("f")},
        RefusedCase{"first_problem_wins", {"-x", "--help"}, "unknown option '-x'"}),
    [](const auto& info) { return std::string(info.param.name); });

// These cases have no name field; the name lambda below builds the test name from the arguments.
struct ActionCase {
  std::vector<const char*> args;
  CommandLine::Action action;
};

// Prints only the argument count, because the arguments themselves may hold bytes that do not
// print well.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.args.size() << " arguments"; }

class ActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionTest, HelpAndVersionWinOverWhatFollows) {
  // In these cases help or version wins over valid options before it and over anything after it,
  // including a bad count and extra operands as in {"--help", "-n", "0", "a", "b"}. After "--",
  // "--help" and "/?" are file names and the result is a split.
  EXPECT_EQ(ParseCommandLine(Args(GetParam().args)).action, GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ActionTest,
    ::testing::Values(ActionCase{{"--help"}, CommandLine::Action::kHelp},
                      ActionCase{{"-h"}, CommandLine::Action::kHelp},
                      ActionCase{{"--version"}, CommandLine::Action::kVersion},
                      ActionCase{{"f", "-n", "5", "--version"}, CommandLine::Action::kVersion},
                      ActionCase{{"--help", "-n", "0", "a", "b"}, CommandLine::Action::kHelp},
                      ActionCase{{"--", "--help"}, CommandLine::Action::kSplit}
#ifdef _WIN32
                      ,
                      ActionCase{{"/?"}, CommandLine::Action::kHelp},
                      ActionCase{{"f", "-n", "5", "/?"}, CommandLine::Action::kHelp},
                      ActionCase{{"--", "/?"}, CommandLine::Action::kSplit}
#endif
                      ),
    [](const auto& info) {
      // Joins the mapped arguments with '_' after each one: {"-h"} gives "_h_" and {"--", "/?"}
      // gives "______". gtest refuses duplicate names, so the cases must still map to distinct
      // strings.
      std::string name;
      for (const char* a : info.param.args) name += Name(a) + "_";
      return name;
    });

// What the options beyond the line count and the folder fill in; the rest keeps its default.
struct Wanted {
  // Cases fill this struct with C++20 designated initializers, which must name fields in
  // declaration order. Each default is what the parser yields when that option is absent, and
  // input defaults to "f" because most cases end with that file.
  const char* input = "f";
  bool from_stdin = false;
  std::int64_t header_lines = 0;
  // gbk, gb2312, gb18030 and ansi map to this value as well, so those cases list no encoding
  // field.
  Encoding encoding = Encoding::kCp936;
  std::int64_t max_bytes = 0;
  const char* stem = "";
  bool verbose = false;
  std::int64_t lines = kDefaultLines;
  // Kept apart from lines so that an explicit -n3000 can be told from the default 3000, as the
  // default_count_given case checks.
  bool lines_given = false;
  int digits = 0;
  std::int64_t start = 1;
  const char* extension = ".txt";
  bool quiet = false;
  const char* filter = "";
  bool lf_line_ends = false;
  bool keep_line_ends = false;
  std::int64_t chunks = 0;
  bool strict = false;
};

struct OptionCase {
  const char* name;
  std::vector<const char*> args;
  Wanted wanted;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, FillsTheCommand) {
  const OptionCase& c = GetParam();
  // Every field is checked in each case, so an option that changes a field it should not touch
  // fails here too.
  CommandLine command = ParseCommandLine(Args(c.args));
  // As in AcceptedTest, stop on a refusal and show its English reason.
  ASSERT_EQ(command.action, CommandLine::Action::kSplit)
      << UsageWords(Language::kEnglish, command.error);
  EXPECT_EQ(command.input.native(), Arg(c.wanted.input));
  EXPECT_EQ(command.from_stdin, c.wanted.from_stdin);
  EXPECT_EQ(command.header_lines, c.wanted.header_lines);
  EXPECT_EQ(command.encoding, c.wanted.encoding);
  EXPECT_EQ(command.max_bytes, c.wanted.max_bytes);
  // The naming strings and filter are compared with Arg() of the literal, so they must stay in
  // argument form with no conversion.
  EXPECT_EQ(command.naming.stem, Arg(c.wanted.stem));
  EXPECT_EQ(command.verbose, c.wanted.verbose);
  EXPECT_EQ(command.lines, c.wanted.lines);
  EXPECT_EQ(command.lines_given, c.wanted.lines_given);
  EXPECT_EQ(command.naming.digits, c.wanted.digits);
  EXPECT_EQ(command.naming.start, c.wanted.start);
  EXPECT_EQ(command.naming.extension, Arg(c.wanted.extension));
  EXPECT_EQ(command.quiet, c.wanted.quiet);
  EXPECT_EQ(command.filter, Arg(c.wanted.filter));
  EXPECT_EQ(command.lf_line_ends, c.wanted.lf_line_ends);
  EXPECT_EQ(command.keep_line_ends, c.wanted.keep_line_ends);
  EXPECT_EQ(command.chunks, c.wanted.chunks);
  EXPECT_EQ(command.strict, c.wanted.strict);
}

// K, M and G, and KiB, MiB and GiB, are powers of 1024. KB, MB and GB count in 1000s, as the
// bytes_kb cases show with 4KB giving 4000.
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = kKiB * 1024;
constexpr std::int64_t kGiB = kMiB * 1024;
// 2^63 − 1, the largest std::int64_t and the largest byte limit accepted.
constexpr std::int64_t kInt64Max = 9223372036854775807;

// The size limits are checked at the edge of the 64-bit range: 9223372036GB is
// 9223372036000000000, and 8589934591G is 2^63 − 2^30, so both fit. A bare --header means 1 and
// never consumes the next argument. The gb18030 and gb2312 cases start from bytes, which proves
// that a later value resets to cp936 rather than just matching the default. --eol and the encoding
// names are case-insensitive. COM10, COM01 and CON1 are not device names, so those stems are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionTest,
    ::testing::Values(
        OptionCase{"dash_is_standard_input", {"-"}, {.input = "-", .from_stdin = true}},
        OptionCase{"dash_after_double_dash", {"--", "-"}, {.input = "-", .from_stdin = true}},
        OptionCase{"dot_slash_dash_is_a_file", {"./-"}, {.input = "./-"}},
#ifndef _WIN32
        // Help only on Windows: elsewhere it is a name like any other.
        OptionCase{"slash_question_mark_is_a_file", {"/?"}, {.input = "/?"}},
#endif
        OptionCase{"header_default", {"--header", "f"}, {.header_lines = 1}},
        OptionCase{"header_given", {"--header=3", "f"}, {.header_lines = 3}},
        OptionCase{"header_value_is_never_the_next_argument",
                   {"--header", "f", "-n", "7"},
                   {.header_lines = 1, .lines = 7, .lines_given = true}},
        OptionCase{"header_largest", {"--header=2147483647", "f"}, {.header_lines = 2147483647}},
        OptionCase{"encoding_cp936", {"--encoding=cp936", "f"}, {}},
        OptionCase{"encoding_gbk", {"--encoding", "gbk", "f"}, {}},
        OptionCase{"encoding_ansi_upper_case", {"--encoding=ANSI", "f"}, {}},
        OptionCase{"encoding_utf8", {"--encoding=utf-8", "f"}, {.encoding = Encoding::kUtf8}},
        OptionCase{
            "encoding_utf8_upper_case", {"--encoding=UTF-8", "f"}, {.encoding = Encoding::kUtf8}},
        OptionCase{"encoding_bytes", {"--encoding", "bytes", "f"}, {.encoding = Encoding::kUtf8}},
        OptionCase{"encoding_last_one_counts", {"--encoding=bytes", "--encoding=gbk", "f"}, {}},
        OptionCase{"encoding_gb18030", {"--encoding=bytes", "--encoding=GB18030", "f"}, {}},
        OptionCase{"encoding_gb2312", {"--encoding=bytes", "--encoding", "gb2312", "f"}, {}},
        OptionCase{"bytes_plain", {"-C", "1", "f"}, {.max_bytes = 1}},
        OptionCase{"bytes_glued", {"-C1000", "f"}, {.max_bytes = 1000}},
        OptionCase{"bytes_k", {"--max-bytes=4K", "f"}, {.max_bytes = 4 * kKiB}},
        OptionCase{"bytes_lower_k", {"--max-bytes", "4k", "f"}, {.max_bytes = 4 * kKiB}},
        OptionCase{"bytes_m", {"-C", "1M", "f"}, {.max_bytes = kMiB}},
        OptionCase{"bytes_g", {"-C", "3G", "f"}, {.max_bytes = 3 * kGiB}},
        OptionCase{"bytes_leading_zeros", {"-C", "007K", "f"}, {.max_bytes = 7 * kKiB}},
        OptionCase{"bytes_kib", {"-C", "4KiB", "f"}, {.max_bytes = 4 * kKiB}},
        OptionCase{"bytes_mib", {"-C", "2MiB", "f"}, {.max_bytes = 2 * kMiB}},
        OptionCase{"bytes_gib", {"-C", "1GiB", "f"}, {.max_bytes = kGiB}},
        OptionCase{"bytes_kb", {"-C", "4KB", "f"}, {.max_bytes = 4000}},
        OptionCase{"bytes_si_kb", {"-C", "4kB", "f"}, {.max_bytes = 4000}},
        OptionCase{"bytes_mb", {"-C", "100MB", "f"}, {.max_bytes = 100000000}},
        OptionCase{"bytes_gb", {"-C", "3GB", "f"}, {.max_bytes = 3000000000}},
        OptionCase{
            "bytes_largest_gb", {"-C", "9223372036GB", "f"}, {.max_bytes = 9223372036000000000}},
        OptionCase{"bytes_largest", {"-C", "9223372036854775807", "f"}, {.max_bytes = kInt64Max}},
        OptionCase{"bytes_largest_g", {"-C", "8589934591G", "f"}, {.max_bytes = 8589934591 * kGiB}},
        OptionCase{"bytes_with_lines",
                   {"-C", "1M", "-n", "500", "f"},
                   {.max_bytes = kMiB, .lines = 500, .lines_given = true}},
        OptionCase{"default_count_given",
                   {"-n3000", "-C", "1M", "f"},
                   {.max_bytes = kMiB, .lines_given = true}},
        OptionCase{"stem", {"--stem=part_", "f"}, {.stem = "part_"}},
        OptionCase{"stem_chinese", {"--stem", "库存 ", "f"}, {.stem = "库存 "}},
        OptionCase{"stem_dots", {"--stem=..", "f"}, {.stem = ".."}},
        OptionCase{"verbose", {"f", "--verbose"}, {.verbose = true}},
        OptionCase{"quiet", {"-q", "f"}, {.quiet = true}},
        OptionCase{"quiet_long", {"f", "--quiet"}, {.quiet = true}},
        OptionCase{"digits", {"-a", "3", "f"}, {.digits = 3}},
        OptionCase{"digits_glued", {"-a2", "f"}, {.digits = 2}},
        OptionCase{"digits_most", {"--suffix-length=18", "f"}, {.digits = 18}},
        OptionCase{"start_zero", {"--start=0", "f"}, {.start = 0}},
        OptionCase{
            "start_highest", {"--start", "999999999999999999", "f"}, {.start = 999999999999999999}},
        // 99 is the last number two digits hold: one piece can still be named.
        OptionCase{
            "start_at_the_digits_end", {"-a", "2", "--start=99", "f"}, {.digits = 2, .start = 99}},
        OptionCase{"extension", {"--extension=.csv", "f"}, {.extension = ".csv"}},
        OptionCase{"extension_two_dots", {"--extension", ".tar.gz", "f"}, {.extension = ".tar.gz"}},
        OptionCase{"extension_none", {"--extension=", "f"}, {.extension = ""}},
        OptionCase{"extension_chinese", {"--extension=.表", "f"}, {.extension = ".表"}},
        // COM10.txt and COM01.txt are no devices, nor is CON1.txt.
        OptionCase{"device_stem_past_nine",
                   {"--stem=COM", "--start=10", "f"},
                   {.stem = "COM", .start = 10}},
        OptionCase{"device_stem_padded", {"--stem=lpt", "-a2", "f"}, {.stem = "lpt", .digits = 2}},
        OptionCase{"con_stem", {"--stem=CON", "f"}, {.stem = "CON"}},
        OptionCase{"filter", {"--filter=gzip > $FILE.gz", "f"}, {.filter = "gzip > $FILE.gz"}},
        OptionCase{"filter_next_argument", {"--filter", "-n", "f"}, {.filter = "-n"}},
        OptionCase{"filter_with_lines",
                   {"-n", "5", "--filter=wc -l", "--header", "f"},
                   {.header_lines = 1, .lines = 5, .lines_given = true, .filter = "wc -l"}},
        OptionCase{"all_together",
                   {"--verbose", "--stem=s", "-C2K", "--encoding=utf-8", "--header=2", "-"},
                   {.input = "-",
                    .from_stdin = true,
                    .header_lines = 2,
                    .encoding = Encoding::kUtf8,
                    .max_bytes = 2 * kKiB,
                    .stem = "s",
                    .verbose = true}},
        OptionCase{"eol_lf", {"--eol=lf", "f"}, {.lf_line_ends = true}},
        OptionCase{"eol_crlf_after_lf", {"--eol", "LF", "--eol=CrLf", "f"}, {}},
        OptionCase{"keep_line_ends", {"f", "--keep-line-ends"}, {.keep_line_ends = true}},
        OptionCase{"chunks", {"--chunks", "8", "f"}, {.chunks = 8}},
        OptionCase{"chunks_from_standard_input_left_to_the_split",
                   {"--chunks=2", "--header", "-"},
                   {.input = "-", .from_stdin = true, .header_lines = 1, .chunks = 2}},
        OptionCase{"strict", {"--strict", "f"}, {.strict = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// These macros spell the English messages exactly, so any change to a message in the parser must
// be made here too.
#define BAD_HEADER(v) \
  "invalid number of header lines '" v "': give a whole number from 1 to 2147483647, digits only"
#define BAD_SIZE(v)                                                           \
  "invalid size '" v                                                          \
  "': give a whole number of bytes from 1, optionally followed by K, M or G " \
  "(or KiB, MiB, GiB) for 1024s, or KB, MB or GB for 1000s"
#define BAD_ENCODING(v)                                             \
  "unknown encoding '" v                                            \
  "': give cp936 (also gbk, gb2312, gb18030, ansi) or utf-8 (also " \
  "bytes)"
#define BAD_DIGITS(v) \
  "invalid number of digits '" v "': give a whole number from 1 to 18, digits only"
#define BAD_START(v)                                      \
  "invalid start number '" v                              \
  "': give a whole number from 0 to 999999999999999999, " \
  "digits only"
#define NO_DOT(v) "the extension '" v "' does not start with a dot: write it as, for example, .csv"
#define BAD_EXTENSION(v)                                                 \
  "the extension '" v                                                    \
  "' cannot be part of a Windows file name: no path separator, control " \
  "character or any of < > : \" | ? *, and no dot or space at its end"
// name is the first piece name the stem would produce that is a Windows device, shown with its
// extension.
#define DEVICE(stem, name) \
  "the name stem '" stem "' makes Windows device names (" name "): give another"
#define SEPARATOR(v) "the name stem '" v "' holds a path separator: give the folder with -d"
// Refused in either order of -C and --filter, as the two cases using this macro show.
#define FILTER_WITH_BYTES                                                                 \
  "--filter does not go with -C: under a byte limit a piece's last line may move to the " \
  "next piece after it was handed over"

// Checks that compare options run after all arguments are read: --start=10 before -a1 is still
// refused, and so is --chunks with -n given after the file. Sizes accept "4k" and "4kB", but
// "1kb", "12B" and "1T" are refused. 8589934592G is 2^63 and 9007199254740992K is 2^53·2^10, so
// both overflow. With --start=0 the first name, COM0, is allowed, but COM1 comes next. A stem is
// cut at its first dot, so "nul." makes a device name.
INSTANTIATE_TEST_SUITE_P(
    NewOptions, RefusedTest,
    ::testing::Values(
        RefusedCase{"header_zero", {"--header=0", "f"}, BAD_HEADER("0")},
        RefusedCase{"header_empty", {"--header=", "f"}, BAD_HEADER("")},
        RefusedCase{"header_negative", {"--header=-1", "f"}, BAD_HEADER("-1")},
        RefusedCase{"header_too_many", {"--header=2147483648", "f"}, BAD_HEADER("2147483648")},
        RefusedCase{"header_short_form", {"-H", "f"}, "unknown option '-H'"},
        RefusedCase{"encoding_unknown", {"--encoding=latin1", "f"}, BAD_ENCODING("latin1")},
        RefusedCase{"encoding_utf16", {"--encoding=utf-16", "f"}, BAD_ENCODING("utf-16")},
        RefusedCase{"encoding_empty", {"--encoding=", "f"}, BAD_ENCODING("")},
        RefusedCase{"encoding_at_end", {"f", "--encoding"}, "option '--encoding' needs a value"},
        RefusedCase{"bytes_zero", {"-C", "0", "f"}, BAD_SIZE("0")},
        RefusedCase{"bytes_zero_k", {"-C", "0K", "f"}, BAD_SIZE("0K")},
        RefusedCase{"bytes_only_unit", {"-C", "K", "f"}, BAD_SIZE("K")},
        RefusedCase{"bytes_empty", {"--max-bytes=", "f"}, BAD_SIZE("")},
        RefusedCase{"bytes_negative", {"-C", "-1", "f"}, BAD_SIZE("-1")},
        RefusedCase{"bytes_unit_first", {"-C", "K1", "f"}, BAD_SIZE("K1")},
        RefusedCase{"bytes_two_units", {"-C", "1KK", "f"}, BAD_SIZE("1KK")},
        RefusedCase{"bytes_other_unit", {"-C", "1T", "f"}, BAD_SIZE("1T")},
        RefusedCase{"bytes_other_decimal_unit", {"-C", "1TB", "f"}, BAD_SIZE("1TB")},
        RefusedCase{"bytes_b_alone", {"-C", "12B", "f"}, BAD_SIZE("12B")},
        RefusedCase{"bytes_ib_alone", {"-C", "12iB", "f"}, BAD_SIZE("12iB")},
        RefusedCase{"bytes_only_kb", {"-C", "KB", "f"}, BAD_SIZE("KB")},
        RefusedCase{"bytes_lower_b", {"-C", "1kb", "f"}, BAD_SIZE("1kb")},
        RefusedCase{"bytes_zero_mb", {"-C", "0MB", "f"}, BAD_SIZE("0MB")},
        RefusedCase{"bytes_overflow_gb", {"-C", "9223372037GB", "f"}, BAD_SIZE("9223372037GB")},
        RefusedCase{"bytes_fraction", {"-C", "1.5M", "f"}, BAD_SIZE("1.5M")},
        RefusedCase{"bytes_space", {"-C", "1 M", "f"}, BAD_SIZE("1 M")},
        RefusedCase{
            "bytes_overflow", {"-C", "9223372036854775808", "f"}, BAD_SIZE("9223372036854775808")},
        RefusedCase{"bytes_overflow_by_unit", {"-C", "8589934592G", "f"}, BAD_SIZE("8589934592G")},
        RefusedCase{
            "bytes_overflow_k", {"-C", "9007199254740992K", "f"}, BAD_SIZE("9007199254740992K")},
        RefusedCase{"bytes_at_end", {"f", "-C"}, "option '-C' needs a value"},
        RefusedCase{"bytes_lower_short_name", {"-c", "1", "f"}, "unknown option '-c'"},
        RefusedCase{"stem_empty", {"--stem=", "f"}, "the name stem is empty"},
        RefusedCase{"stem_slash", {"--stem=out/part", "f"}, SEPARATOR("out/part")},
        RefusedCase{"stem_only_slash", {"--stem", "/", "f"}, SEPARATOR("/")},
#ifdef _WIN32
        RefusedCase{"stem_backslash", {"--stem=out\\part", "f"}, SEPARATOR("out\\part")},
        RefusedCase{"stem_drive", {"--stem=C:part", "f"}, SEPARATOR("C:part")},
#endif
        RefusedCase{"stem_at_end", {"f", "--stem"}, "option '--stem' needs a value"},
        RefusedCase{"stem_device", {"--stem=com", "f"}, DEVICE("com", "com1.txt")},
        RefusedCase{
            "stem_device_from_start", {"--stem=LPT", "--start=9", "f"}, DEVICE("LPT", "LPT9.txt")},
        // COM0.txt is no device, but the next piece's name is.
        RefusedCase{
            "stem_device_from_zero", {"--stem=COM", "--start=0", "f"}, DEVICE("COM", "COM1.txt")},
        // Windows takes what comes before the first dot.
        RefusedCase{"stem_device_before_a_dot", {"--stem=nul.", "f"}, DEVICE("nul.", "nul.1.txt")},
        RefusedCase{"digits_zero", {"-a", "0", "f"}, BAD_DIGITS("0")},
        RefusedCase{"digits_too_many", {"-a", "19", "f"}, BAD_DIGITS("19")},
        RefusedCase{"digits_sign", {"--suffix-length=+2", "f"}, BAD_DIGITS("+2")},
        RefusedCase{"digits_at_end", {"f", "-a"}, "option '-a' needs a value"},
        RefusedCase{"start_negative", {"--start=-1", "f"}, BAD_START("-1")},
        RefusedCase{"start_empty", {"--start=", "f"}, BAD_START("")},
        RefusedCase{"start_too_high",
                    {"--start=1000000000000000000", "f"},
                    BAD_START("1000000000000000000")},
        RefusedCase{"start_beyond_the_digits",
                    {"-a", "2", "--start=100", "f"},
                    "the start number 100 is too large for -a 2: give -a a larger number"},
        RefusedCase{"start_beyond_the_digits_any_order",
                    {"--start=10", "f", "-a1"},
                    "the start number 10 is too large for -a 1: give -a a larger number"},
        RefusedCase{"extension_no_dot", {"--extension=csv", "f"}, NO_DOT("csv")},
        RefusedCase{"extension_slash", {"--extension=./csv", "f"}, BAD_EXTENSION("./csv")},
        RefusedCase{"extension_backslash", {"--extension=.a\\b", "f"}, BAD_EXTENSION(".a\\b")},
        RefusedCase{"extension_colon", {"--extension=.c:v", "f"}, BAD_EXTENSION(".c:v")},
        RefusedCase{"extension_star", {"--extension=.*", "f"}, BAD_EXTENSION(".*")},
        RefusedCase{"extension_tab", {"--extension=.c\tv", "f"}, BAD_EXTENSION(".c\tv")},
        RefusedCase{"extension_only_dot", {"--extension=.", "f"}, BAD_EXTENSION(".")},
        RefusedCase{"extension_trailing_dot", {"--extension=.csv.", "f"}, BAD_EXTENSION(".csv.")},
        RefusedCase{"extension_trailing_space", {"--extension=.csv ", "f"}, BAD_EXTENSION(".csv ")},
        RefusedCase{"quiet_with_value", {"--quiet=1", "f"}, "option '--quiet' takes no value"},
        RefusedCase{
            "verbose_with_value", {"--verbose=1", "f"}, "option '--verbose' takes no value"},
        RefusedCase{"dash_and_a_file", {"-", "f"}, "one file at a time: extra operand 'f'"},
        RefusedCase{"filter_empty", {"--filter=", "f"}, "the command of --filter is empty"},
        RefusedCase{"filter_at_end", {"f", "--filter"}, "option '--filter' needs a value"},
        RefusedCase{"filter_with_bytes", {"--filter=cat", "-C", "1M", "f"}, FILTER_WITH_BYTES},
        RefusedCase{"bytes_with_filter", {"-C1M", "f", "--filter", "cat"}, FILTER_WITH_BYTES},
        RefusedCase{"eol_cr", {"--eol=cr", "f"}, "unknown line end 'cr': give crlf or lf"},
        RefusedCase{"eol_empty", {"--eol=", "f"}, "unknown line end '': give crlf or lf"},
        RefusedCase{"keep_line_ends_with_value",
                    {"--keep-line-ends=1", "f"},
                    "option '--keep-line-ends' takes no value"},
        RefusedCase{"strict_with_value", {"--strict=yes", "f"}, "option '--strict' takes no value"},
        RefusedCase{"chunks_zero",
                    {"--chunks=0", "f"},
                    "invalid number of pieces '0': give a whole number from 1 to 2147483647, "
                    "digits only"},
        RefusedCase{"chunks_with_lines",
                    {"-n", "5", "f", "--chunks=2"},
                    "--chunks sets the pieces' size: it cannot be given with -n"},
        RefusedCase{"chunks_with_bytes",
                    {"--chunks=2", "-C", "1M", "f"},
                    "--chunks sets the pieces' size: it cannot be given with -C"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each entry is the option's synopsis as the help must print it, including the value name. "/?" is
// listed beside --help only on Windows.
TEST(HelpText, NamesEveryOption) {
  std::string help = HelpText(Language::kEnglish);
  for (const char* option :
       {"-n, --lines=LINES", "-d, --output-dir=DIR", "--header[=H]", "--encoding=ENC",
        "-C, --max-bytes=SIZE", "--stem=TEXT", "--verbose", "-h, --help", "--version", "FILE -",
        "-a, --suffix-length=N", "--start=K", "--extension=.EXT", "-q, --quiet", "--filter=COMMAND",
        "--eol=EOL", "--keep-line-ends", "--chunks=N", "--strict"}) {
    // The streamed option tells which entry is missing when find returns npos.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
#ifdef _WIN32
  EXPECT_NE(help.find("-h, --help, /?"), std::string::npos);
#endif
}

// Columns a line of console text takes: a character beyond ASCII is double-byte in code page 936
// and two columns wide in a Chinese console.
std::size_t Columns(const std::string& line) {
  // Counts the columns of console text, whose bytes are code page 936 on Windows and UTF-8
  // elsewhere.
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    // An ASCII byte is one character one column wide.
    if (byte < 0x80) {
      ++columns;
      continue;
    }
    // Any non-ASCII character counts as two columns. For example "库存" is 6 bytes in UTF-8 and 4 in
    // code page 936, and either way counts as 4 columns.
    columns += 2;
#ifdef _WIN32
    // In code page 936 a byte of 0x80 or above begins a two-byte character; elsewhere the loop
    // skips UTF-8 continuation bytes, those of the form 10xxxxxx.
    ++i;  // the second byte
#else
    while (i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80) ++i;
#endif
  }
  return columns;
}

TEST(HelpText, FitsIn79Columns) {
  std::string help = HelpText(Language::kEnglish);
  // Makes sure the help holds wide characters, so the two-column counting is actually exercised
  // and not only ASCII text is measured.
  EXPECT_NE(help.find(ConsoleText(NativePath(u8"实时库存"))), std::string::npos)
      << "the default stem is named, and counted at two columns a character";
  std::size_t lines = 0;
  // lines counts one per pass, and at moves just past each '\n'.
  for (std::size_t at = 0; at < help.size(); ++lines) {
    std::size_t end = help.find('\n', at);
    // Without a final '\n', find would return npos and end − at would be meaningless, so the test
    // stops there instead.
    ASSERT_NE(end, std::string::npos) << "the help ends with a line end";
    std::string line = help.substr(at, end - at);
    // The streamed line shows which line is too wide.
    EXPECT_LE(Columns(line), 79u) << line;
    at = end + 1;
  }
  // Guards against a help text that is nearly empty passing the width check trivially.
  EXPECT_GT(lines, 30u);
}

}  // namespace
}  // namespace vevidav::cli
