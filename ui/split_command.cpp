#include "ui/split_command.h"

#include "engine/message.h"
#include "ui/split_words.h"

namespace vevidav {
namespace {

// 请先选择txt文件或拖拽txt
constexpr char kChooseFirst[] =
    "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1txt\xCE\xC4\xBC\xFE\xBB\xF2\xCD\xCF\xD7\xA7txt";

// A count of 0 cannot cut anything: the first line's remainder by it is the fatal error, so a
// non-empty text ends the program as that arithmetic does. An empty text has no line to divide.
SplitResult CheckSplitByZero(const Text& path) {
  SplitResult result;
  InputFile input;
  Reason reason;
  if (!input.Open(PathFromText(path), &reason)) {
    result.End(Ending::kInputUnreadable, reason);
    return result;
  }
  char first = 0;
  std::int64_t got = input.Read(&first, 1, &reason);
  if (got < 0) {
    result.End(Ending::kInputUnreadable, reason);
    return result;
  }
  if (got == 1 && first != 0) Remainder(1, 0);
  return result;
}

}  // namespace

void SplitIntoDirectory(const Text& path, const Text& count, const NativePath& out_dir,
                        const SplitWatch& watch) {
  if (CompareText(path, Text()) == 0) {
    if (watch.finished) watch.finished();
    ShowMessage(kChooseFirst, 0);
    return;
  }
  std::int64_t lines = TextToInt(count);
  SplitResult result;
  if (lines == 0) {
    result = CheckSplitByZero(path);
  } else {
    SplitOptions options;
    // The list offers positive counts only; a negative one cuts the same pieces as its size
    // would, and numbering them from 1 keeps two pieces from sharing a name.
    options.lines_per_piece = lines < 0 ? -lines : lines;
    options.progress = watch.progress;
    options.on_piece = watch.on_piece;
    result = SplitFile(PathFromText(path), out_dir, options);
  }
  SplitReport report = DescribeSplit(path, out_dir, result);
  if (watch.finished) watch.finished();
  ShowMessage(report.message, report.style);
}

void RecoverRunDirectory() {
  SplitReport report = DescribeRecovery(RecoverSplitFolder(RunDirectoryPath()));
  if (!report.message.empty()) ShowMessage(report.message, report.style);
}

void SplitCommand(const Text& path, const Text& count, const SplitWatch& watch) {
  SplitIntoDirectory(path, count, RunDirectoryPath(), watch);
}

}  // namespace vevidav
