#pragma once
// What the window looks at before it splits: the start of the list, up to its first line end. A
// list that the split would not cut as the clerk asks (a Unicode save, an empty file, a list
// without CR LF) is refused with the reason before anything is written.
#include <cstddef>
#include <functional>

#include "engine/file.h"
#include "engine/splitter.h"
#include "engine/text.h"

namespace vevidav::ui {

enum class ListStart {
  kSplittable,  // a line end comes before any zero byte; or the file cannot be read (the split
                // then says why)
  kEmpty,       // not one byte
  kUnicode,     // a zero byte comes first: the text would end there (UTF-16 and other Unicode)
  kNoCrLf,      // not one line end in the whole file (lines ended by LF or CR alone, or none)
};

// Reads `path` from its start until its first line end (the first block, for any real list), a
// zero byte or the end, in blocks of `block_size`; `between_blocks` runs after each block, so
// that the window answers while a long file without a line end is read. Nothing is written.
ListStart CheckListStart(const NativePath& path, const std::function<void()>& between_blocks = {},
                         std::size_t block_size = kDefaultBlockSize);

// The window's message for a list it refuses: why, what to do, the file, and that nothing was
// written. Empty for kSplittable.
Text ListRefusal(ListStart start, const Text& path);

}  // namespace vevidav::ui
