#include "engine/piece_cutter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/split_model.h"

namespace vevidav {
namespace {

using ::vevidav::testing::ModelSplit;
using ::vevidav::testing::RandomText;
using ::vevidav::testing::Rules;
using ::vevidav::testing::SplitModel;

// Keeps the pieces in memory, as the files would hold them.
class RecordingSink final : public PieceSink {
 public:
  void Write(const char* data, std::size_t size) override {
    if (!open_) pieces_.push_back({});
    open_ = true;
    pieces_.back().bytes.append(data, size);
  }
  void Finish(std::int64_t lines) override {
    if (!open_) pieces_.push_back({});
    std::string& bytes = pieces_.back().bytes;
    ASSERT_LE(cut_, bytes.size());
    moved_ = bytes.substr(bytes.size() - moved_size_);
    bytes.resize(bytes.size() - cut_);
    cut_ = moved_size_ = 0;
    pieces_.back().lines = lines;
    open_ = false;
  }
  void MoveTail(std::uint64_t moved, std::uint64_t dropped) override {
    moved_size_ = moved;
    cut_ = moved + dropped;
  }
  void WriteMoved() override {
    Write(moved_.data(), moved_.size());
    moved_.clear();
  }

  const std::vector<::vevidav::testing::ModelPiece>& pieces() const { return pieces_; }
  bool open() const { return open_; }

 private:
  std::vector<::vevidav::testing::ModelPiece> pieces_;
  bool open_ = false;
  std::size_t cut_ = 0;
  std::size_t moved_size_ = 0;
  std::string moved_;
};

// Feeds `text` in blocks of `block` bytes as the split does: a block's last CR is carried to the
// front of the next, the text ends at its first zero byte.
struct Cutting {
  RecordingSink sink;
  bool header_too_long = false;
  std::int64_t pieces = 0;
  std::int64_t oversized_lines = 0;
  std::int64_t first_oversized_piece = 0;
};

Cutting Cut(const std::string& content, const CutRules& rules, std::size_t block) {
  Cutting cutting;
  PieceCutter cutter(rules, &cutting.sink);
  const std::string text = content.substr(0, content.find('\0'));
  std::string pending;
  for (std::size_t at = 0;;) {
    const std::size_t size = std::min(block, text.size() - at);
    pending += text.substr(at, size);
    at += size;
    const bool ends = at == text.size();
    std::size_t carried = cutter.TakeBlock(pending.data(), pending.size(), ends);
    pending = pending.substr(pending.size() - carried);
    if (ends || cutter.HeaderTooLong()) break;
  }
  if (!cutter.HeaderTooLong()) cutter.EndText();
  cutting.header_too_long = cutter.HeaderTooLong();
  cutting.pieces = cutter.pieces();
  cutting.oversized_lines = cutter.oversized_lines();
  cutting.first_oversized_piece = cutter.first_oversized_piece();
  return cutting;
}

// The pieces in order, each but the first without the header: the text, when line ends are kept.
std::string Joined(const std::vector<testing::ModelPiece>& pieces, const testing::RuleCase& c) {
  std::string joined;
  std::size_t header = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (k == 0) {
      const std::vector<std::string> lines =
          testing::ModelLines(pieces[0].bytes, c.pair_rule, c.lf);
      for (std::int64_t i = 0; i < c.header; ++i) header += lines[i].size() + (c.lf ? 1 : 2);
    }
    joined += pieces[k].bytes.substr(k == 0 ? 0 : header);
  }
  return joined;
}

class PieceCutterTest : public ::testing::TestWithParam<testing::RuleCase> {};

// Random texts against the whole-text model (whose own tests work pieces out by hand) at every
// small block size and some large ones, so that every line end, header and bound meets a block's
// edge: the pieces' bytes and line counts, and the lines too long for the byte limit.
TEST_P(PieceCutterTest, SameAsTheModelAtEveryBlockSize) {
  const testing::RuleCase& c = GetParam();
  CutRules rules = testing::RulesOf(c);
  std::mt19937 random(20240611);
  std::vector<std::size_t> blocks = {64, 65, 130, 1 << 20};
  for (std::size_t b = 1; b <= 16; ++b) blocks.push_back(b);
  for (int round = 0; round < 60; ++round) {
    const bool long_text = round >= 45;  // the scanner's wide search too
    std::string content =
        RandomText(random, long_text ? random() % 600 : random() % 60, !long_text);
    if (round % 2 == 1) content += "\r\n";
    rules.text_size = content.size();
    const ModelSplit model = SplitModel(content, rules);
    for (std::size_t block : blocks) {
      Cutting cut = Cut(content, rules, block);
      ASSERT_EQ(cut.sink.pieces(), model.pieces)
          << ::testing::PrintToString(content) << " round " << round << ", block " << block;
      EXPECT_FALSE(cut.sink.open());
      EXPECT_EQ(cut.pieces, std::ssize(model.pieces));
      EXPECT_EQ(cut.oversized_lines, model.oversized_lines);
      EXPECT_EQ(cut.first_oversized_piece, model.first_oversized_piece);
      if (c.keep && !cut.sink.pieces().empty()) {  // a text of header lines only makes none
        EXPECT_EQ(Joined(cut.sink.pieces(), c), content.substr(0, content.find('\0')));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, PieceCutterTest, ::testing::ValuesIn(testing::kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A header past the limit is refused before anything reaches the sink, however it arrives.
TEST(PieceCutter, RefusesAHeaderLongerThanTheLimit) {
  const std::string long_line(kMaxHeaderBytes, 'h');
  for (std::size_t block : {std::size_t{1000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(block);
    Cutting cut = Cut(long_line + "\r\na\r\nb", Rules(2, 0, 1), block);
    EXPECT_TRUE(cut.header_too_long);
    EXPECT_TRUE(cut.sink.pieces().empty());
    // Just within it, with its CR LF, it is a header like any other.
    cut = Cut(long_line.substr(2) + "\r\na\r\nb", Rules(2, 0, 1), block);
    EXPECT_FALSE(cut.header_too_long);
    EXPECT_EQ(cut.sink.pieces().size(), 1u);
  }
}

}  // namespace
}  // namespace vevidav
