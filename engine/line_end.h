#pragma once
// Line ends: a CR LF whose CR starts a character under the pair rule. The streaming splitter's
// scan and SplitText share this one fact.
#include <cstddef>
#include <cstdint>

namespace vevidav {

// The pair rule: walking a text, every byte of 0x80 or above takes the byte after it as the second
// byte of a two-byte character. Given whether position `from` starts a character, says whether
// position `to` (from <= to) does. Only the run of high bytes just before `to` is looked at: the
// position after any byte below 0x80 always starts a character.
bool StartsCharacter(const char* data, std::size_t from, std::size_t to, bool from_starts);

// Finds the line ends in a stream of blocks. A CR LF is found only when both bytes are in one
// call's block: the caller keeps a block's last CR in front of the next block (or ends the text).
class LineEndScanner {
 public:
  // Without the pair rule every CR LF is a line end. With `lf`, every LF is one (a CR before it
  // belongs to the line): no code page 936 character has an LF as its second byte (those are
  // 0x40 to 0xFE), so the pair rule cannot take one in, and nothing is carried between blocks.
  explicit LineEndScanner(bool pair_rule = true, bool lf = false)
      : pair_rule_(pair_rule && !lf), lf_(lf) {}

  // Takes in line ends in data[from, size) until `wanted` (at least 1) have been found or the
  // block is used up, and gives how many were found; `*last_end` is set just past the last one
  // found. Fewer than `wanted` means the whole rest of the block has been taken in. `data`
  // continues the stream where the last call left it: the same block from `*last_end`, or the
  // next block. The splitter only needs every Nth line end, so it counts them in bulk.
  std::int64_t Skip(const char* data, std::size_t size, std::size_t from, std::int64_t wanted,
                    std::size_t* last_end);

  // Whether scans take the wide (SSE2) search: where the processor has it, unless a test has
  // asked for the plain search so that both are covered on any machine. Returns the old setting.
  static bool WideSearch();
  static bool UseWideSearchForTesting(bool wide);

  // CR LF pairs met so far whose CR the pair rule took as the second byte of a character (it
  // follows an odd run of high bytes), so they were no line end. Counted only where that happens.
  std::int64_t RejectedPairs() const { return rejected_; }

 private:
  std::int64_t SkipLf(const char* data, std::size_t size, std::size_t from, std::int64_t wanted,
                      std::size_t* last_end);

  bool pair_rule_;
  bool lf_;
  bool at_start_ = true;  // the position where the next call begins starts a character
  std::int64_t rejected_ = 0;
};

}  // namespace vevidav
