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

// <stem><k>.txt in the file system's own encoding; an empty stem is the default.
NativeString PieceName(const NativeString& stem, std::int64_t number);
inline NativePath PiecePath(const NativePath& dir, const NativeString& stem, std::int64_t number) {
  return dir / PieceName(stem, number);
}
inline NativePath PiecePath(const NativePath& dir, std::int64_t number) {
  return PiecePath(dir, {}, number);
}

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

// A stem whose piece names would be Windows devices (COM1.txt, LPT3.txt, …): a device name
// takes any extension, so the system would open the device rather than a file.
bool MakesDeviceNames(const NativeString& stem);

// The first name the split may need in `dir` that the file system would refuse as too long, or
// empty: the longest piece name a text of `size` bytes can reach (0: unknown, a stream), its kept
// original, and the staged pieces.
NativePath FirstNameTooLong(const NativePath& dir, const NativeString& stem, std::uint64_t size);

}  // namespace vevidav
