#pragma once
// Every name a split uses in its folder, made in one place: the pieces, the folder of our own
// beside them (its lock, its record of the split, the pieces staged there), the second names
// that keep an original, and the checks that refuse a name before anything is written.
#include <cstdint>

#include "engine/file.h"

namespace vevidav {

using NativeString = NativePath::string_type;

// The pieces' name before their number, 实时库存, unless another is given: for the engine, the
// window's messages and the command line's help alike.
const NativeString& DefaultStem();

// How the pieces are named: <stem><number><extension>, the number counted from `start` and padded
// with zeros to `digits`. The defaults are the window's names: 实时库存1.txt, 实时库存2.txt, …
struct PieceNaming {
  NativeString stem;                                     // empty: 实时库存
  NativeString extension = NativePath(".txt").native();  // with its dot; empty: none
  int digits = 0;                                        // 0: the number as it is
  std::int64_t start = 1;                                // the first piece's number
};

// The most digits a padded number may have, and the highest number a name ever holds: numbers
// stay far from int64_t's end, whatever is added to them.
inline constexpr int kMostDigits = 18;
inline constexpr std::int64_t kHighestNumber = 999999999999999999;

// How many pieces the names can number (0 when not even the first: a start beyond the digits).
std::int64_t MostPieces(const PieceNaming& naming);

// The name of the k-th piece (k from 1) in the file system's own encoding.
NativeString PieceName(const PieceNaming& naming, std::int64_t k);
inline NativePath PiecePath(const NativePath& dir, const PieceNaming& naming, std::int64_t k) {
  return dir / PieceName(naming, k);
}
// <stem><k>.txt; an empty stem is the default.
NativeString PieceName(const NativeString& stem, std::int64_t number);
inline NativePath PiecePath(const NativePath& dir, const NativeString& stem, std::int64_t number) {
  return dir / PieceName(stem, number);
}
inline NativePath PiecePath(const NativePath& dir, std::int64_t number) {
  return PiecePath(dir, NativeString(), number);
}

// What makes an extension unusable, checked on every system: pieces are often carried to
// Windows, which refuses these characters and drops a dot or a space at a name's end.
enum class ExtensionFault : std::uint8_t {
  kNone,
  kNoDot,         // it does not start with a dot (an empty one is no extension, and fine)
  kBadCharacter,  // a path separator, a control character or one of < > : " | ? *
  kEndsBadly,     // in a dot or a space
};
ExtensionFault CheckExtension(const NativeString& extension);

// The split's own folder beside the pieces (hidden): the lock, the record and the staged pieces
// live there, never under a name of the user's.
NativePath StagingFolder(const NativePath& dir);
NativePath LockPath(const NativePath& dir);
NativePath JournalPath(const NativePath& dir);
// The n-th staged piece's name inside the staging folder.
NativeString StagedName(std::uint64_t n);

// The name in the staging folder that an old file another program holds open is moved to, so
// that its piece can take its place: the holder reads on from it, and it goes when closed.
NativeString AsideName(std::uint64_t n);

// The second name that keeps an original: <piece>.bak, then <piece>.1.bak, <piece>.2.bak, …
NativePath KeptPath(const NativePath& piece, int attempt);

// The first piece name that would be a Windows device (COM1.txt, CON.1.txt, …), or empty: a
// device name takes any extension, so the system would open the device rather than a file.
NativeString FirstDeviceName(const PieceNaming& naming);

// The first name the split may need in `dir` that the file system would refuse as too long, or
// empty: the longest piece name a text of `size` bytes can reach (0: unknown, a stream), its kept
// original, and the staged pieces.
NativePath FirstNameTooLong(const NativePath& dir, const PieceNaming& naming, std::uint64_t size);

}  // namespace vevidav
