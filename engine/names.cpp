#include "engine/names.h"

#include <array>
#include <string>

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

NativeString PieceName(const NativeString& stem, std::int64_t number) {
  NativeString name = stem.empty() ? DefaultStem() : stem;
  name += NumberText(static_cast<std::uint64_t>(number));
  name += VEVIDAV_NATIVE(".txt");
  return name;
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

bool MakesDeviceNames(const NativeString& stem) {
  // CON, PRN, AUX and NUL followed by a digit are no devices; COM and LPT with 1 to 9 are.
  if (stem.size() != 3) return false;
  NativeString upper;
  for (auto c : stem) upper += Upper(c);
  return upper == VEVIDAV_NATIVE("COM") || upper == VEVIDAV_NATIVE("LPT");
}

NativePath FirstNameTooLong(const NativePath& dir, const NativeString& stem, std::uint64_t size) {
  // A text of `size` bytes has at most `size` lines, so no more pieces; a stream's count is not
  // known, so a generous one.
  const std::uint64_t most = size > 0 ? size : 999999999999u;
  const NativePath longest = PiecePath(dir, stem, static_cast<std::int64_t>(most));
  const std::array<NativePath, 3> names = {longest, KeptPath(longest, 0),
                                           StagingFolder(dir) / StagedName(18446744073709551615u)};
  for (const NativePath& path : names) {
    if (NameTooLong(path)) return path;
  }
  return {};
}

}  // namespace vevidav
