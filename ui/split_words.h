#pragma once
// The window's words for the outcome of a split: Chinese, in code page 936, whatever the system;
// the system's own text for an error where it has one in Chinese, ours where it has not.
#include "engine/file.h"
#include "engine/message.h"
#include "engine/outcome.h"
#include "engine/splitter.h"
#include "engine/text.h"

namespace vevidav {

// The message that ends a split: "分割完成" (style 0), or what went wrong (style 48); then a line
// for each original kept aside, and after an empty line the notes (style 48 with them).
struct SplitReport {
  Text message;
  int style = 0;
};
SplitReport DescribeSplit(const Text& path, const NativePath& out_dir, const SplitResult& result);
// What the window says at its start of a stopped split it found in its folder: an empty message
// when there was none.
SplitReport DescribeRecovery(const FolderRecovery& recovery);

Text ReasonWords(const Reason& reason);
Text RecoveredWords(Recovered recovered);

}  // namespace vevidav
