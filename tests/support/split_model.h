#pragma once
// The splitter's rules written plainly over a whole input held in memory: what the pieces of a
// split must be, byte for byte, for the engine's tests and the command line's alike.
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/splitter.h"
#include "tests/support/support.h"

namespace vevidav::testing {

struct ModelPiece {
  std::string bytes;
  std::int64_t lines = 0;  // header lines included
  bool operator==(const ModelPiece&) const = default;
};

struct ModelSplit {
  std::vector<ModelPiece> pieces;
  std::int64_t oversized_lines = 0;        // lines that do not fit max_piece_bytes alone
  std::int64_t first_oversized_piece = 0;  // counted from 1; 0 when there is none

  std::vector<std::string> Bytes() const;
};

// The lines of `content`'s text (its bytes up to the first zero byte), without their CR LF. With
// the pair rule, the scan takes every byte of 0x80 or above together with the byte after it, so
// a CR LF inside such a pair is no line end; without it, every CR LF is one.
std::vector<std::string> ModelLines(const std::string& content, bool pair_rule);

// The pieces of `content` under `options` (lines_per_piece, max_piece_bytes, header_lines,
// pair_rule; the rest does not change the pieces).
ModelSplit SplitModel(const std::string& content, const CutRules& options);

// The rule sets that the random tables run, each option alone and all together, with byte limits
// that leave lines too long for a piece.
struct RuleCase {
  const char* name;
  std::int64_t n;
  std::uint64_t max_bytes;
  std::int64_t header;
  bool pair_rule;
};
inline void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }
inline constexpr RuleCase kRuleCases[] = {{"One", 1, 0, 0, true},
                                          {"Three", 3, 0, 0, true},
                                          {"Header", 2, 0, 1, true},
                                          {"TwoHeaderLines", 3, 0, 2, true},
                                          {"EveryCrLf", 2, 0, 0, false},
                                          {"Bytes", 0, 12, 0, true},
                                          {"BytesAndLines", 2, 12, 0, true},
                                          {"TinyBytes", 0, 3, 0, true},
                                          {"BytesHeaderEveryCrLf", 0, 20, 1, false},
                                          {"HeaderOverTheLimit", 3, 4, 1, true},
                                          {"BigBytes", 0, 100, 0, true},
                                          {"Everything", 3, 30, 2, false}};

// A random text of about `length` bytes from the bytes that matter to the rules: CR LF, a lone CR
// or LF, high bytes that pair with what follows, plain letters, and (when `zero_bytes`) now and
// then a zero byte, which ends the text.
std::string RandomText(std::mt19937& random, std::size_t length, bool zero_bytes);

// The options that shape the pieces, for tables of cases.
inline SplitOptions Rules(std::int64_t n, std::uint64_t max = 0, std::int64_t header = 0,
                          bool pair_rule = true) {
  SplitOptions options = Options(n);
  options.max_piece_bytes = max;
  options.header_lines = header;
  options.pair_rule = pair_rule;
  return options;
}

}  // namespace vevidav::testing
