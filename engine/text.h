#pragma once
// Texts, byte buffers and the text and number operations that the split command and the window
// are written in. A Text is bytes in the system's ANSI code page and never holds a zero byte.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/memory.h"

namespace vevidav {

class Text {
 public:
  Text() = default;
  Text(const char* zero_terminated);  // NOLINT(google-explicit-constructor): texts are literals
  // Takes the bytes up to the first zero byte, if any.
  explicit Text(std::string_view bytes);

  const char* c_str() const { return bytes_.c_str(); }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

  Text& operator+=(const Text& more);
  friend Text operator+(Text a, const Text& b) { return a += b; }
  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }

 private:
  std::basic_string<char, std::char_traits<char>, ResultAllocator<char>> bytes_;
};

using ByteBuffer = ResultVector<char>;
using TextArray = ResultVector<Text>;

// -1, 0 or 1, comparing bytes as unsigned values; a text that ends first is the smaller.
int CompareText(const Text& a, const Text& b);
// The last n bytes (all of t when n reaches its length, empty when n <= 0).
Text TextRight(const Text& t, int n);
// ASCII capitals lowered; a byte of 0x80 or above and the byte after it are left alone.
Text ToLowerCase(const Text& t);
// Full-width forms normalised, then white space, sign and digits, wrapping modulo 2^32.
std::int32_t TextToInt(const Text& t);
Text IntToText(std::int32_t v);
// "%.13g".
Text RealToText(double x);
// Floor, after snapping values within about 1e-12 of a whole number onto it.
std::int32_t FloorToInt(double x);
// a - trunc(a / b) * b; a zero divisor ends the program with the runtime error report.
double Remainder(double a, double b);
// Splits at every delimiter found on a character boundary (pair rule); no empty last element.
TextArray SplitText(const Text& t, const Text& delimiter);
// The bytes up to the first zero byte.
Text BytesToText(std::span<const char> buffer);
ByteBuffer TextToBytes(const Text& t);

}  // namespace vevidav
