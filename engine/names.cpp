#include "engine/names.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

namespace vevidav {
namespace {

#ifdef _WIN32
#define VEVIDAV_NATIVE(text) L##text
#else
#define VEVIDAV_NATIVE(text) text
#endif

NativeString NumberText(std::uint64_t n) {
#ifdef _WIN32
  return std::to_wstring(n);
#else
  return std::to_string(n);
#endif
}

NativeString::value_type Upper(NativeString::value_type c) {
  return c >= 'a' && c <= 'z' ? static_cast<NativeString::value_type>(c - 'a' + 'A') : c;
}

}  // namespace

const NativeString& DefaultStem() {
  static const NativeString stem = NativePath(u8"实时库存").native();
  return stem;
}

std::int64_t MostPieces(const PieceNaming& naming) {
  std::int64_t highest = kHighestNumber;
  if (naming.digits > 0 && naming.digits < kMostDigits) {
    highest = 9;
    for (int d = 1; d < naming.digits; ++d) highest = highest * 10 + 9;
  }
  return naming.start > highest ? 0 : highest - naming.start + 1;
}

NativeString PieceName(const PieceNaming& naming, std::int64_t k) {
  NativeString name = naming.stem.empty() ? DefaultStem() : naming.stem;
  const NativeString number = NumberText(static_cast<std::uint64_t>(naming.start + k - 1));
  if (naming.digits > 0 && number.size() < static_cast<std::size_t>(naming.digits))
    name.append(static_cast<std::size_t>(naming.digits) - number.size(), '0');
  name += number;
  name += naming.extension;
  return name;
}

NativeString PieceName(const NativeString& stem, std::int64_t number) {
  PieceNaming naming;
  naming.stem = stem;
  return PieceName(naming, number);
}

ExtensionFault CheckExtension(const NativeString& extension) {
  if (extension.empty()) return ExtensionFault::kNone;
  if (extension[0] != '.') return ExtensionFault::kNoDot;
  for (auto c : extension) {
    if (static_cast<std::make_unsigned_t<NativeString::value_type>>(c) < 0x20 || c == '/' ||
        c == '\\' || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
        c == '*')
      return ExtensionFault::kBadCharacter;
  }
  if (extension.back() == '.' || extension.back() == ' ') return ExtensionFault::kEndsBadly;
  return ExtensionFault::kNone;
}

NativePath StagingFolder(const NativePath& dir) {
  return (dir.empty() ? NativePath(VEVIDAV_NATIVE(".")) : dir) / VEVIDAV_NATIVE(".vevidav");
}

NativePath LockPath(const NativePath& dir) { return StagingFolder(dir) / VEVIDAV_NATIVE("lock"); }

NativePath JournalPath(const NativePath& dir) {
  return StagingFolder(dir) / VEVIDAV_NATIVE("journal");
}

NativeString StagedName(std::uint64_t n) { return NumberText(n) + VEVIDAV_NATIVE(".piece"); }

NativeString AsideName(std::uint64_t n) { return VEVIDAV_NATIVE("old-") + NumberText(n); }

NativePath KeptPath(const NativePath& piece, int attempt) {
  NativePath kept = piece;
  if (attempt != 0) {
    kept += VEVIDAV_NATIVE(".");
    kept += NumberText(static_cast<std::uint64_t>(attempt));
  }
  kept += VEVIDAV_NATIVE(".bak");
  return kept;
}

namespace {

// Windows takes a name for a device by what comes before its first dot, spaces at its end
// dropped: CON, PRN, AUX, NUL, and COM or LPT with 1 to 9 (CON1 or COM10 are no devices).
bool IsDeviceName(const NativeString& name) {
  NativeString base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  NativeString upper;
  for (auto c : base) upper += Upper(c);
  for (const auto* device : {VEVIDAV_NATIVE("CON"), VEVIDAV_NATIVE("PRN"), VEVIDAV_NATIVE("AUX"),
                             VEVIDAV_NATIVE("NUL")}) {
    if (upper == device) return true;
  }
  if (upper.size() != 4 || upper[3] < '1' || upper[3] > '9') return false;
  upper.pop_back();
  return upper == VEVIDAV_NATIVE("COM") || upper == VEVIDAV_NATIVE("LPT");
}

}  // namespace

NativeString FirstDeviceName(const PieceNaming& naming) {
  // Past the tenth piece a number has two digits, and the part before a dot is the same for all.
  const std::int64_t last = std::min<std::int64_t>(MostPieces(naming), 10);
  for (std::int64_t k = 1; k <= last; ++k) {
    NativeString name = PieceName(naming, k);
    if (IsDeviceName(name)) return name;
  }
  return {};
}

NativePath FirstNameTooLong(const NativePath& dir, const PieceNaming& naming, std::uint64_t size) {
  // A text of `size` bytes has at most `size` lines, so no more pieces; a stream's count is not
  // known, so a generous one. Never more than the names can number: the split stops there.
  const std::uint64_t most = std::min<std::uint64_t>(
      size > 0 ? size : 999999999999u, static_cast<std::uint64_t>(MostPieces(naming)));
  const NativePath longest =
      PiecePath(dir, naming, static_cast<std::int64_t>(std::max<std::uint64_t>(most, 1)));
  const std::array<NativePath, 3> names = {longest, KeptPath(longest, 0),
                                           StagingFolder(dir) / StagedName(18446744073709551615u)};
  for (const NativePath& path : names) {
    if (NameTooLong(path)) return path;
  }
  return {};
}

}  // namespace vevidav
