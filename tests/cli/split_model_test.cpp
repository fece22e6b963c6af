// The model that the command line's tests trust: its rules on small inputs worked out by hand,
// and, with no option beyond -n, the very pieces today's splitter writes.
#include "tests/support/split_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace vevidav::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct RuleCase {
  const char* name;
  std::string content;
  SplitOptions options;
  std::vector<std::string> pieces;
  std::vector<std::int64_t> lines;  // per piece, header included
  std::int64_t oversized = 0;
  std::int64_t first_oversized = 0;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ModelRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ModelRuleTest, GivesThePiecesWorkedOutByHand) {
  const RuleCase& c = GetParam();
  ModelSplit split = SplitModel(c.content, c.options);
  EXPECT_EQ(split.Bytes(), c.pieces);
  std::vector<std::int64_t> lines;
  for (const ModelPiece& piece : split.pieces) lines.push_back(piece.lines);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(split.oversized_lines, c.oversized);
  EXPECT_EQ(split.first_oversized_piece, c.first_oversized);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ModelRuleTest,
    ::testing::Values(
        RuleCase{"empty", "", Rules(2), {}, {}},
        RuleCase{"only_a_line_end", "\r\n", Rules(2), {"\r\n"}, {1}},
        RuleCase{"final_partial_piece", "a\r\nb\r\nc", Rules(2), {"a\r\nb", "c\r\n"}, {2, 1}},
        RuleCase{"last_piece_full", "a\r\nb\r\n", Rules(2), {"a\r\nb"}, {2}},
        RuleCase{"last_piece_full_no_line_end", "a\r\nb", Rules(2), {"a\r\nb"}, {2}},
        RuleCase{"text_ends_at_zero_byte", "a\r\nb\0c\r\nd"s, Rules(1), {"a", "b"}, {1, 1}},
        // B0 0D is a pair (the CR is its second byte): no line end with the pair rule.
        RuleCase{"pair_rule", "\xB0\r\nx\r\ny", Rules(1), {"\xB0\r\nx", "y"}, {1, 1}},
        RuleCase{
            "no_pair_rule", "\xB0\r\nx\r\ny", Rules(1, 0, 0, false), {"\xB0", "x", "y"}, {1, 1, 1}},
        RuleCase{"header",
                 "h\r\na\r\nb\r\nc\r\n",
                 Rules(2, 0, 1),
                 {"h\r\na\r\nb", "h\r\nc\r\n"},
                 {3, 2}},
        RuleCase{"header_last_piece_full", "h\r\na\r\nb", Rules(2, 0, 1), {"h\r\na\r\nb"}, {3}},
        RuleCase{"header_of_two_ends_with_crlf_in_every_piece",
                 "h1\r\nh2\r\na\r\nb\r\nc",
                 Rules(1, 0, 2),
                 {"h1\r\nh2\r\na", "h1\r\nh2\r\nb", "h1\r\nh2\r\nc"},
                 {3, 3, 3}},
        RuleCase{"header_only", "h\r\n", Rules(2, 0, 1), {}, {}},
        RuleCase{"header_only_no_line_end", "h1\r\nh2", Rules(2, 0, 2), {}, {}},
        RuleCase{"fewer_lines_than_header", "a\r\nb", Rules(2, 0, 3), {}, {}},
        // UTF-8 中 then B0 CR LF: one line under the pair rule (all header), three without it.
        RuleCase{"header_pair_rule", "\xE4\xB8\xAD\r\n\xB0\r\nx", Rules(5, 0, 1), {}, {}},
        RuleCase{"header_no_pair_rule",
                 "\xE4\xB8\xAD\r\n\xB0\r\nx",
                 Rules(5, 0, 1, false),
                 {"\xE4\xB8\xAD\r\n\xB0\r\nx\r\n"},
                 {3}},
        // Each line counted with its CR LF: 6 + 4 = 10 fits, 3 more does not; 3 + 8 does not.
        RuleCase{"bytes_only",
                 "aaaa\r\nbb\r\nc\r\ndddddd",
                 Rules(0, 10),
                 {"aaaa\r\nbb", "c", "dddddd\r\n"},
                 {2, 1, 1}},
        RuleCase{"bytes_exact_fit", "abc\r\nd", Rules(0, 5), {"abc", "d\r\n"}, {1, 1}},
        RuleCase{"lines_end_the_piece_first",
                 "a\r\nb\r\nc\r\nd",
                 Rules(2, 100),
                 {"a\r\nb", "c\r\nd"},
                 {2, 2}},
        RuleCase{"bytes_end_the_piece_first",
                 "aaa\r\nbbb\r\nc\r\nd\r\n",
                 Rules(3, 10),
                 {"aaa\r\nbbb", "c\r\nd\r\n"},
                 {2, 2}},
        RuleCase{"oversized_line",
                 "ab\r\nlonglongline\r\ncd\r\n",
                 Rules(0, 6),
                 {"ab", "longlongline", "cd\r\n"},
                 {1, 1, 1},
                 1,
                 2},
        RuleCase{"oversized_last_line",
                 "a\r\nlongline",
                 Rules(0, 4),
                 {"a", "longline\r\n"},
                 {1, 1},
                 1,
                 2},
        RuleCase{"bytes_count_the_header",
                 "h\r\nab\r\ncd\r\nef",
                 Rules(0, 9, 1),
                 {"h\r\nab", "h\r\ncd", "h\r\nef\r\n"},
                 {2, 2, 2}},
        RuleCase{"header_alone_too_big",
                 "hhhh\r\na\r\nb",
                 Rules(0, 5, 1),
                 {"hhhh\r\na", "hhhh\r\nb\r\n"},
                 {2, 2},
                 2,
                 1},
        // LF line ends: a CR before the LF is the line's, and no high byte takes an LF in.
        RuleCase{"lf", "a\r\nb\nc", EolRules(Rules(2), true, false), {"a\r\nb", "c\n"}, {2, 1}},
        RuleCase{"lf_no_pair_rule", "\xB0\nx", EolRules(Rules(3), true, false), {"\xB0\nx\n"}, {2}},
        RuleCase{"lf_header_bytes",
                 "h\na\nbb\nc",
                 EolRules(Rules(0, 6, 1), true, false),
                 {"h\na", "h\nbb", "h\nc\n"},
                 {2, 2, 2}},
        // Kept line ends: a full piece keeps its last one, and none is added to the text's last
        // line.
        RuleCase{
            "keep", "a\r\nb\r\nc", EolRules(Rules(2), false, true), {"a\r\nb\r\n", "c"}, {2, 1}},
        RuleCase{
            "keep_last_full", "a\r\nb\r\n", EolRules(Rules(2), false, true), {"a\r\nb\r\n"}, {2}},
        RuleCase{"keep_header_bytes",
                 "h\r\nab\r\ncd\r\nef",
                 EolRules(Rules(0, 9, 1), false, true),
                 {"h\r\nab\r\n", "h\r\ncd\r\n", "h\r\nef"},
                 {2, 2, 2}},
        RuleCase{
            "lf_keep", "a\nb\r\nc\n", EolRules(Rules(2), true, true), {"a\nb\r\n", "c\n"}, {2, 1}},
        // Chunks: 16 bytes in two shares of 8; the second line ends at byte 8.
        RuleCase{"chunks",
                 "aa\r\nbb\r\ncc\r\ndd\r\n",
                 ChunkRules(2),
                 {"aa\r\nbb", "cc\r\ndd\r\n"},
                 {2, 2}},
        // The first share ends at byte 7, inside the second line: that line ends the piece.
        RuleCase{"chunks_line_crosses_the_share",
                 "a\r\nbbbbbb\r\nc\r\n",
                 ChunkRules(2),
                 {"a\r\nbbbbbb", "c\r\n"},
                 {2, 1}},
        // The text's last line stays in the last piece, which ends every line.
        RuleCase{"chunks_last_line_crosses_the_share",
                 "a\r\nbbbbbb\r\n",
                 ChunkRules(2),
                 {"a\r\nbbbbbb\r\n"},
                 {2}},
        // Shares of 1.2 bytes: the first line passes three of them, and no piece is empty.
        RuleCase{"chunks_more_than_lines", "a\r\nb\r\n", ChunkRules(5), {"a", "b\r\n"}, {1, 1}},
        RuleCase{"chunks_one", "a\r\nb", ChunkRules(1), {"a\r\nb\r\n"}, {2}},
        // The shares are of the text after the header: 16 bytes after its 3.
        RuleCase{"chunks_header",
                 "h\r\naa\r\nbb\r\ncc\r\ndd\r\n",
                 ChunkRules(2, 1),
                 {"h\r\naa\r\nbb", "h\r\ncc\r\ndd\r\n"},
                 {3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Today's splitter, with no option beyond the line count, against the model on random inputs of
// the bytes that matter: the model is trusted only because it agrees where both exist.
TEST(ModelTest, GivesTheSplitterPiecesWithoutOptions) {
  TempDir dir;
  const NativePath input = dir / "in.txt";
  const NativePath out = dir / "out";
  fs::create_directory(out);
  std::mt19937 random(9);
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
#ifdef _WIN32
  const int rounds = 40;  // every split is a few trips to the wineserver
#else
  const int rounds = 200;
#endif
  for (int round = 0; round < rounds; ++round) {
    const std::string content = RandomText(random, static_cast<std::size_t>(pick(60)), true);
    WriteBytes(input, content);
    std::int64_t n = 1 + pick(4);
    const std::size_t block = 1 + static_cast<std::size_t>(pick(16));
    ASSERT_TRUE(SplitFile(input, out, Options(n, block)).Succeeded());
    const std::vector<std::string> pieces = ReadPieces(out);
    for (std::int64_t k = 1; k <= std::ssize(pieces); ++k) fs::remove(PiecePath(out, k));
    ASSERT_EQ(pieces, SplitModel(content, Rules(n)).Bytes())
        << ::testing::PrintToString(content) << " -n " << n;
  }
}

}  // namespace
}  // namespace vevidav::testing
