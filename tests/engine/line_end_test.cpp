#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/line_end.h"

namespace vevidav {
namespace {

struct Skipped {
  std::vector<std::size_t> ends;
  std::int64_t count = 0;
  std::int64_t rejected = 0;
};

// Every `wanted`-th line end, the count of all and of the pairs that were none, as the splitter
// takes them: the stream read in blocks of `block` bytes, a block's last CR kept in front of the
// next block unless the stream ends there.
Skipped SkippedLineEnds(const std::string& bytes, std::size_t block, std::int64_t wanted) {
  LineEndScanner scanner;
  Skipped skipped;
  std::int64_t pending = 0;  // found towards the next `wanted`
  std::size_t start = 0;     // where the next call's bytes begin, the carried CR included
  for (std::size_t read_end = block;; read_end += block) {
    read_end = std::min(read_end, bytes.size());
    std::size_t end = read_end;
    if (end < bytes.size() && bytes[end - 1] == '\r') --end;
    for (std::size_t at = 0;;) {
      std::size_t last = 0;
      std::int64_t found =
          scanner.Skip(bytes.data() + start, end - start, at, wanted - pending, &last);
      skipped.count += found;
      if (found < wanted - pending) {
        pending += found;
        break;
      }
      skipped.ends.push_back(start + last);
      pending = 0;
      at = last;
    }
    start = end;
    if (read_end == bytes.size()) break;
  }
  skipped.rejected = scanner.RejectedPairs();
  return skipped;
}

// Offsets just past each line end.
std::vector<std::size_t> LineEnds(const std::string& bytes, std::size_t block) {
  return SkippedLineEnds(bytes, block, 1).ends;
}

// Runs `check` with the wide search (where the processor has it) and with the plain one.
template <class Check>
void WithEachSearch(Check check) {
  for (bool wide : {true, false}) {
    bool old = LineEndScanner::UseWideSearchForTesting(wide);
    SCOPED_TRACE(wide && LineEndScanner::WideSearch() ? "wide search" : "plain search");
    check();
    LineEndScanner::UseWideSearchForTesting(old);
  }
}

struct LineEndCase {
  const char* name;
  std::string bytes;
  std::vector<std::size_t> ends;
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, SameEndsForEveryBlockSize) {
  const auto& c = GetParam();
  WithEachSearch([&] {
    for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block)
      EXPECT_EQ(LineEnds(c.bytes, block), c.ends) << "block size " << block;
  });
}

INSTANTIATE_TEST_SUITE_P(
    PairRule, LineEndTest,
    ::testing::Values(LineEndCase{"Ascii", "a\r\nb\r\nc", {3, 6}},
                      LineEndCase{"LoneCrAndLf", "a\rb\nc\r\r\n", {8}},
                      LineEndCase{"PairThenCrLf", "\xB0\xA1\r\nx", {4}},
                      LineEndCase{"OddRunSwallowsCr", "\xE4\xB8\xAD\r\nx", {}},
                      LineEndCase{"PairWithLowTrailByte", "\xB0\x41\r\n", {4}},
                      LineEndCase{"CrAsTrailThenCrLf", "\xAD\r\r\n", {4}},
                      LineEndCase{"HighRunAfterLineEnd", "\r\n\xB0\xA1\xB0\r\n\r\n", {2, 9}},
                      LineEndCase{"EmptyLines", "\r\n\r\n", {2, 4}},
                      LineEndCase{"TrailingCr", "a\r", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair rule walked byte by byte, as plainly as it reads: offsets just past each CR LF.
std::vector<std::size_t> WalkedLineEnds(const std::string& bytes) {
  std::vector<std::size_t> ends;
  for (std::size_t p = 0; p + 1 < bytes.size();) {
    if (bytes[p] == '\r' && bytes[p + 1] == '\n') {
      ends.push_back(p += 2);
    } else {
      p += static_cast<unsigned char>(bytes[p]) >= 0x80 ? 2 : 1;
    }
  }
  return ends;
}

// CR LF pairs anywhere, line ends or not.
std::int64_t CrLfPairs(const std::string& bytes) {
  std::int64_t pairs = 0;
  for (std::size_t p = 0; p + 1 < bytes.size(); ++p)
    pairs += bytes[p] == '\r' && bytes[p + 1] == '\n';
  return pairs;
}

// Long blocks take the wide search; compare it with the plain walk on random bytes made of line
// ends, lone CRs and LFs, and high bytes in runs of every length: short runs in the first
// alphabet, in the second runs of tens of bytes, which reach across the wide search's stretches.
TEST(LineEndScanner, SkipAgreesWithTheWalkOnRandomBlocks) {
  WithEachSearch([] {
    std::mt19937 random(2020);
    const std::string alphabets[] = {
        {'a', '\r', '\n', '\r', '\n', '\xB0', '\xA1', '\xE4', '7'},
        std::string(40, '\xB0') + std::string(40, '\xE4') + "\r\n\r\n\ra7"};
    for (int round = 0; round < 600; ++round) {
      const std::string& alphabet = alphabets[round % 2];
      std::string bytes(random() % 700, 'x');
      for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
      std::vector<std::size_t> all = WalkedLineEnds(bytes);
      for (std::size_t block : {1, 5, 63, 64, 65, 66, 129, 200, 4096}) {
        for (std::int64_t wanted : {1, 2, 3, 1000}) {
          std::vector<std::size_t> every;
          for (std::size_t i = static_cast<std::size_t>(wanted); i <= all.size(); i += wanted)
            every.push_back(all[i - 1]);
          auto [ends, count, rejected] = SkippedLineEnds(bytes, block, wanted);
          ASSERT_EQ(ends, every) << "round " << round << ", block " << block << ", wanted "
                                 << wanted;
          ASSERT_EQ(count, static_cast<std::int64_t>(all.size()));
          ASSERT_EQ(rejected, CrLfPairs(bytes) - count)
              << "round " << round << ", block " << block << ", wanted " << wanted;
        }
      }
    }
  });
}

#if defined(__i386__) || defined(__x86_64__)
// Every x86 processor this runs on has SSE2; the 32-bit build must find it at run time.
TEST(LineEndScanner, TakesTheWideSearchWhereTheProcessorHasIt) {
  __builtin_cpu_init();
  EXPECT_EQ(LineEndScanner::WideSearch(), static_cast<bool>(__builtin_cpu_supports("sse2")));
  EXPECT_TRUE(LineEndScanner::WideSearch());
}
#endif

TEST(StartsCharacter, FollowsThePairsFromAKnownStart) {
  const char* bytes = "\xB0\xA1\xB0x";
  EXPECT_TRUE(StartsCharacter(bytes, 0, 2, true));
  EXPECT_FALSE(StartsCharacter(bytes, 0, 3, true));
  EXPECT_TRUE(StartsCharacter(bytes, 1, 2, false));  // position 1 is A1, a second byte
  EXPECT_FALSE(StartsCharacter(bytes, 1, 3, false));
  EXPECT_FALSE(StartsCharacter(bytes, 0, 0, false));
  EXPECT_TRUE(StartsCharacter(bytes, 0, 4, false));  // after x, whatever came before
}

}  // namespace
}  // namespace vevidav
