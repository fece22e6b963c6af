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
// a CR LF inside such a pair is no line end; without it, every CR LF is one. With `lf`, the lines
// are those between LFs, whatever the bytes before them.
std::vector<std::string> ModelLines(const std::string& content, bool pair_rule, bool lf = false);

// The pieces of `content` under `options` (lines_per_piece, max_piece_bytes, header_lines,
// pair_rule, lf_line_ends, keep_line_ends, chunks; the rest does not change the pieces). For
// chunks the text's size is `content`'s unless `options.text_size` says otherwise.
ModelSplit SplitModel(const std::string& content, const CutRules& options);

// The rule sets that the random tables run, each option alone and all together, with byte limits
// that leave lines too long for a piece.
struct RuleCase {
  const char* name;
  std::int64_t n;
  std::uint64_t max_bytes;
  std::int64_t header;
  bool pair_rule;
  bool lf = false;
  bool keep = false;
  std::int64_t chunks = 0;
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
                                          {"Everything", 3, 30, 2, false},
                                          {"Lf", 2, 0, 0, true, true},
                                          {"LfHeaderBytes", 3, 15, 1, true, true},
                                          {"LfTinyBytes", 0, 2, 0, true, true},
                                          {"Keep", 2, 0, 0, true, false, true},
                                          {"KeepHeaderBytes", 0, 12, 1, true, false, true},
                                          {"LfKeep", 3, 0, 1, true, true, true},
                                          {"LfKeepBytes", 2, 10, 0, false, true, true},
                                          {"Chunks", 0, 0, 0, true, false, false, 3},
                                          {"ChunksHeaderLf", 0, 0, 1, true, true, false, 4},
                                          {"ChunksKeep", 0, 0, 2, true, false, true, 2},
                                          {"ManyChunks", 0, 0, 0, false, false, false, 40}};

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

// The same with the line end rules: LF line ends, line ends kept.
inline SplitOptions EolRules(SplitOptions options, bool lf, bool keep) {
  options.lf_line_ends = lf;
  options.keep_line_ends = keep;
  return options;
}

// About `chunks` pieces of equal bytes.
inline SplitOptions ChunkRules(std::int64_t chunks, std::int64_t header = 0) {
  SplitOptions options = Rules(0, 0, header);
  options.chunks = chunks;
  return options;
}

// A RuleCase's options.
inline SplitOptions RulesOf(const RuleCase& c) {
  SplitOptions options = EolRules(Rules(c.n, c.max_bytes, c.header, c.pair_rule), c.lf, c.keep);
  options.chunks = c.chunks;
  return options;
}

}  // namespace vevidav::testing
