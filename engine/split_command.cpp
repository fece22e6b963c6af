/*
 * Turns the split button's path text and line-count text into a split of that file into a folder,
 * followed by one message box. SplitIntoDirectory parses the count and runs SplitFile, or a
 * one-byte probe when the count is 0. DescribeSplit then builds the message from the SplitResult.
 * The message runs in a fixed order: a line about a recovered earlier split, the outcome chosen by
 * Outcome, a line per original kept aside, and, after an empty line, the notes from NoteLines.
 * RecoverRunDirectory finishes or undoes a stopped split in the run directory and shows a message
 * only when it found one.
 */
#include "engine/split_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/message.h"

namespace vevidav {
namespace {

// 分割完成
constexpr char kDone[] = "\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9";
// 无法读取文件：
constexpr char kCannotRead[] = "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xA3\xBA";
// 分割未完成，以下文件未能写入：
constexpr char kNotWritten[] =
    "\xB7\xD6\xB8\xEE\xCE\xB4\xCD\xEA\xB3\xC9\xA3\xAC\xD2\xD4\xCF\xC2\xCE\xC4\xBC\xFE\xCE\xB4\xC4"
    "\xDC\xD0\xB4\xC8\xEB\xA3\xBA";
// ……共
constexpr char kInAll[] = "\xA1\xAD\xA1\xAD\xB9\xB2 ";
// 个文件
constexpr char kFiles[] = " \xB8\xF6\xCE\xC4\xBC\xFE";
// 文件在分割过程中被改动：
constexpr char kInputChanged[] =
    "\xCE\xC4\xBC\xFE\xD4\xDA\xB7\xD6\xB8\xEE\xB9\xFD\xB3\xCC\xD6\xD0\xB1\xBB\xB8\xC4\xB6"
    "\xAF\xA3\xBA";
// 另一个分割正在向这个文件夹写入，请等它完成后再试：
constexpr char kFolderBusy[] =
    "\xC1\xED\xD2\xBB\xB8\xF6\xB7\xD6\xB8\xEE\xD5\xFD\xD4\xDA\xCF\xF2\xD5\xE2\xB8\xF6\xCE"
    "\xC4\xBC\xFE\xBC\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xC7\xEB\xB5\xC8\xCB\xFC\xCD\xEA\xB3\xC9"
    "\xBA\xF3\xD4\xD9\xCA\xD4\xA3\xBA";
// 无法锁定这个文件夹，分割没有进行：
constexpr char kFolderUnlockable[] =
    "\xCE\xDE\xB7\xA8\xCB\xF8\xB6\xA8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xB7\xD6"
    "\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xBA";
// 文件名太长，分割没有进行：
constexpr char kNameTooLong[] =
    "\xCE\xC4\xBC\xFE\xC3\xFB\xCC\xAB\xB3\xA4\xA3\xAC\xB7\xD6\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8"
    "\xD0\xD0\xA3\xBA";
// 分割未完成：
constexpr char kIncomplete[] = "\xB7\xD6\xB8\xEE\xCE\xB4\xCD\xEA\xB3\xC9\xA3\xBA";
// 原来的 … 已另存为 …
constexpr char kOriginal[] = "\xD4\xAD\xC0\xB4\xB5\xC4 ";
// DescribeSplit joins kOriginal, the piece's file name, kKeptAs and the kept file's name; the
// spaces at the edges of the two constants separate the inserted names.
constexpr char kKeptAs[] = " \xD2\xD1\xC1\xED\xB4\xE6\xCE\xAA ";
// 注意：文件夹里还有以前留下的 a 到 b，不属于这次分割，导入前请删除。
constexpr char kStaleStart[] =
    "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xBB\xB9\xD3\xD0\xD2\xD4\xC7"
    "\xB0\xC1\xF4\xCF\xC2\xB5\xC4 ";
// Used only when the stale run spans more than one piece, between the first and last names.
constexpr char kStaleTo[] = " \xB5\xBD ";
// Closes the stale-pieces line after the single name or the range.
constexpr char kStaleEnd[] =
    "\xA3\xAC\xB2\xBB\xCA\xF4\xD3\xDA\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE\xA3\xAC\xB5\xBC\xC8"
    "\xEB\xC7\xB0\xC7\xEB\xC9\xBE\xB3\xFD\xA1\xA3";
// 注意：文件的第 p 个字节是空字节，从那里到文件末尾的 r 个字节没有分割（这个文件可能不是 ANSI
// 文本，例如 Unicode 文本）。
constexpr char kZeroStart[] = "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA ";
// Joined as kZeroStart, the zero byte's position, kZeroMiddle, the count of unsplit bytes,
// kZeroEnd.
constexpr char kZeroMiddle[] =
    " \xB8\xF6\xD7\xD6\xBD\xDA\xCA\xC7\xBF\xD5\xD7\xD6\xBD\xDA\xA3\xAC\xB4\xD3\xC4\xC7\xC0"
    "\xEF\xB5\xBD\xCE\xC4\xBC\xFE\xC4\xA9\xCE\xB2\xB5\xC4 ";
// （第 p）个字节是空字节，后面的内容没有读取，也没有分割（这个文件可能不是 ANSI 文本，例如 Unicode
// 文本）。
constexpr char kZeroRestUnread[] =
    " \xB8\xF6\xD7\xD6\xBD\xDA\xCA\xC7\xBF\xD5\xD7\xD6\xBD\xDA\xA3\xAC\xBA\xF3\xC3\xE6\xB5"
    "\xC4\xC4\xDA\xC8\xDD\xC3\xBB\xD3\xD0\xB6\xC1\xC8\xA1\xA3\xAC\xD2\xB2\xC3\xBB\xD3\xD0\xB7"
    "\xD6\xB8\xEE\xA3\xA8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7 ANSI "
    "\xCE\xC4\xB1\xBE\xA3\xAC\xC0\xFD\xC8\xE7 Unicode \xCE\xC4\xB1\xBE\xA3\xA9\xA1\xA3";
// Ends the zero-byte line that carries a byte count; the stream form uses kZeroRestUnread instead.
constexpr char kZeroEnd[] =
    " \xB8\xF6\xD7\xD6\xBD\xDA\xC3\xBB\xD3\xD0\xB7\xD6\xB8\xEE\xA3\xA8\xD5\xE2\xB8\xF6\xCE"
    "\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7 ANSI \xCE\xC4\xB1\xBE\xA3\xAC\xC0\xFD\xC8"
    "\xE7 Unicode \xCE\xC4\xB1\xBE\xA3\xA9\xA1\xA3";
// 注意：文件里没有 CR LF 换行（只有 LF 或 CR），整个文件被当作一行。
constexpr char kNoCrLf[] =
    "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xC0\xEF\xC3\xBB\xD3\xD0 CR LF \xBB\xBB\xD0"
    "\xD0\xA3\xA8\xD6\xBB\xD3\xD0 LF \xBB\xF2 CR\xA3\xA9\xA3\xAC\xD5\xFB\xB8\xF6\xCE\xC4"
    "\xBC\xFE\xB1\xBB\xB5\xB1\xD7\xF7\xD2\xBB\xD0\xD0\xA1\xA3";
// 注意：有 k 处 CR LF 紧跟在单个高位字节后面，没有当作换行，这些行与下一行合在了一起（文件可能是
// UTF-8 编码）。
constexpr char kRejectedStart[] = "\xD7\xA2\xD2\xE2\xA3\xBA\xD3\xD0 ";
// Joined as kRejectedStart, the count of rejected pairs, kRejectedEnd.
constexpr char kRejectedEnd[] =
    " \xB4\xA6 CR LF \xBD\xF4\xB8\xFA\xD4\xDA\xB5\xA5\xB8\xF6\xB8\xDF\xCE\xBB\xD7\xD6\xBD"
    "\xDA\xBA\xF3\xC3\xE6\xA3\xAC\xC3\xBB\xD3\xD0\xB5\xB1\xD7\xF7\xBB\xBB\xD0\xD0\xA3\xAC"
    "\xD5\xE2\xD0\xA9\xD0\xD0\xD3\xEB\xCF\xC2\xD2\xBB\xD0\xD0\xBA\xCF\xD4\xDA\xC1\xCB\xD2"
    "\xBB\xC6\xF0\xA3\xA8\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xCA\xC7 UTF-8 \xB1\xE0\xC2\xEB"
    "\xA3\xA9\xA1\xA3";
// 上次被中断的分割已经完成。
constexpr char kFinishedEarlier[] =
    "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xD2\xD1\xBE\xAD\xCD\xEA"
    "\xB3\xC9\xA1\xA3";
// 上次被中断的分割已经撤销，文件夹恢复了原样。
constexpr char kUndoneEarlier[] =
    "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xD2\xD1\xBE\xAD\xB3\xB7"
    "\xCF\xFA\xA3\xAC\xCE\xC4\xBC\xFE\xBC\xD0\xBB\xD6\xB8\xB4\xC1\xCB\xD4\xAD\xD1\xF9\xA1\xA3";
// 上次被中断的分割无法完成，这次分割没有进行：
constexpr char kRecoveryFailed[] =
    "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xCE\xDE\xB7\xA8\xCD\xEA"
    "\xB3\xC9\xA3\xAC\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xBA";
// 文件夹里没有任何改动。
constexpr char kNothingChanged[] =
    "\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xC3\xBB\xD3\xD0\xC8\xCE\xBA\xCE\xB8\xC4\xB6\xAF\xA1\xA3";
// 这个名字是 Windows 的设备名，分割没有进行：
constexpr char kDeviceName[] =
    "\xD5\xE2\xB8\xF6\xC3\xFB\xD7\xD6\xCA\xC7 Windows \xB5\xC4\xC9\xE8\xB1\xB8\xC3\xFB\xA3\xAC"
    "\xB7\xD6\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xBA";
// 分割的文件没能全部放好，下次分割或打开本程序时会完成：
constexpr char kCommitStopped[] =
    "\xB7\xD6\xB8\xEE\xB5\xC4\xCE\xC4\xBC\xFE\xC3\xBB\xC4\xDC\xC8\xAB\xB2\xBF\xB7\xC5\xBA\xC3"
    "\xA3\xAC\xCF\xC2\xB4\xCE\xB7\xD6\xB8\xEE\xBB\xF2\xB4\xF2\xBF\xAA\xB1\xBE\xB3\xCC\xD0\xF2"
    "\xCA\xB1\xBB\xE1\xCD\xEA\xB3\xC9\xA3\xBA";
// 请先选择txt文件或拖拽txt
constexpr char kChooseFirst[] =
    "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1txt\xCE\xC4\xBC\xFE\xBB\xF2\xCD\xCF\xD7\xA7txt";

// A count of 0 cannot cut anything: the first line's remainder by it is the fatal error, so a
// non-empty text ends the program as that arithmetic does. An empty text has no line to divide.
SplitResult CheckSplitByZero(const Text& path) {
  // No piece is written on this path, so a result whose input was read leads Outcome to the
  // success message.
  SplitResult result;
  InputFile input;
  // A file that cannot be opened is reported like any unreadable input, with the open error kept
  // for the message.
  if (!input.Open(PathFromText(path), &result.input_error)) {
    result.input_read = false;
    return result;
  }
  char first = 0;
  // One byte is enough to tell whether the text has a first line.
  std::int64_t got = input.Read(&first, 1, &result.input_error);
  if (got < 0) {
    result.input_read = false;
    return result;
  }
  // The text ends at the first zero byte, so a zero first byte leaves an empty text, as an empty
  // file does (got 0), and no division happens.
  if (got == 1 && first != 0) Remainder(1, 0);
  return result;
}

// Decimal digits with no grouping, e.g. 1048576 stays "1048576".
Text Number(std::uint64_t n) { return Text(std::to_string(n)); }

// Keeps only the last path component, so notes name pieces without their folder.
Text FileName(const NativePath& path) { return TextFromPath(path.filename()); }

// What happened, before the kept originals and the notes.
SplitReport Outcome(const Text& path, const NativePath& out_dir, const SplitResult& result) {
  // Checks run in priority order and only the first match is reported. This first group stopped
  // before the folder could be changed, or left a commit to be finished later, so it gets no line
  // saying nothing changed.
  if (!result.recovery_failure.empty())
    return {Text(kRecoveryFailed) + Text(result.recovery_failure), kStyleExclamation};
  if (result.folder_busy) return {Text(kFolderBusy) + TextFromPath(out_dir), kStyleExclamation};
  if (result.folder_unlockable) {
    return {
        Text(kFolderUnlockable) + TextFromPath(out_dir) + Text("\r\n") + Text(result.input_error),
        kStyleExclamation};
  }
  if (!result.name_too_long.empty())
    return {Text(kNameTooLong) + TextFromPath(result.name_too_long), kStyleExclamation};
  if (!result.device_name.empty())
    return {Text(kDeviceName) + TextFromPath(result.device_name), kStyleExclamation};
  if (!result.commit_stopped.empty())
    return {Text(kCommitStopped) + Text(result.commit_stopped), kStyleExclamation};
  // Every other failure took the split back.
  const Text unchanged = Text("\r\n") + kNothingChanged;
  if (result.input_changed) return {Text(kInputChanged) + path + unchanged, kStyleExclamation};
  if (!result.input_read) return {Text(kCannotRead) + path + unchanged, kStyleExclamation};
  if (!result.failure.empty())
    return {Text(kIncomplete) + Text(result.failure) + unchanged, kStyleExclamation};
  // Success only if no earlier check matched and no piece failed; style 0 is the plain box.
  if (result.pieces_failed == 0) return {Text(kDone), 0};
  Text message(kNotWritten);
  // At most kMaxListedFailures paths are named, even when first_failures holds more.
  std::size_t listed = std::min(result.first_failures.size(), kMaxListedFailures);
  for (std::size_t i = 0; i < listed; ++i)
    message += Text("\r\n") + TextFromPath(result.first_failures[i].path);
  // The total is added only when some failures went unnamed: with a cap of N and N+2 failures, N
  // paths are listed and then a total of N+2.
  if (result.pieces_failed > static_cast<std::int64_t>(kMaxListedFailures))
    message += Text("\r\n") + kInAll + Text(std::to_string(result.pieces_failed)) + kFiles;
  return {message + unchanged, kStyleExclamation};
}

// The notes, one line each, in the window's words.
std::vector<Text> NoteLines(const SplitNotes& notes) {
  std::vector<Text> lines;
  // A stale_first of 0 means no stale pieces; piece numbers start at 1.
  if (notes.stale_first > 0) {
    // An empty folder path makes PiecePath give just the piece's name.
    Text line = Text(kStaleStart) + FileName(PiecePath(NativePath(), notes.stale_first));
    // When first and last are equal, e.g. both 5, one name is shown; 5 and 8 give a range.
    if (notes.stale_last > notes.stale_first)
      line += Text(kStaleTo) + FileName(PiecePath(NativePath(), notes.stale_last));
    lines.push_back(line + kStaleEnd);
  }
  // At most one zero-byte line: without a known size the unsplit count cannot be given, so the
  // stream form drops it.
  if (notes.zero_byte_at > 0 && notes.rest_unread) {
    lines.push_back(Text(kZeroStart) + Number(notes.zero_byte_at) + kZeroRestUnread);
  } else if (notes.zero_byte_at > 0) {
    lines.push_back(Text(kZeroStart) + Number(notes.zero_byte_at) + kZeroMiddle +
                    Number(notes.unsplit_bytes) + kZeroEnd);
  }
  if (notes.no_crlf) lines.push_back(Text(kNoCrLf));
  // The positive check keeps the cast from turning a negative count into a huge number.
  if (notes.rejected_crlf > 0) {
    lines.push_back(Text(kRejectedStart) + Number(static_cast<std::uint64_t>(notes.rejected_crlf)) +
                    kRejectedEnd);
  }
  return lines;
}

}  // namespace

Text RecoveredLine(Recovered recovered) {
  switch (recovered) {
    case Recovered::kNothing:
      return Text();
    case Recovered::kFinished:
      return Text(kFinishedEarlier);
    case Recovered::kUndone:
      return Text(kUndoneEarlier);
  }
  // Reached only for a value outside the three enumerators; it yields no line.
  return Text();
}

SplitReport DescribeSplit(const Text& path, const NativePath& out_dir, const SplitResult& result) {
  SplitReport report = Outcome(path, out_dir, result);
  // What was found of an earlier split comes first: it happened first.
  if (result.recovered != Recovered::kNothing)
    report.message = RecoveredLine(result.recovered) + Text("\r\n") + report.message;
  for (const KeptOriginal& kept : result.kept_originals)
    report.message +=
        Text("\r\n") + kOriginal + FileName(kept.piece) + kKeptAs + FileName(kept.kept);
  std::vector<Text> notes = NoteLines(result.notes);
  if (!notes.empty()) {
    // This extra line break leaves an empty line between the outcome part and the notes.
    report.message += Text("\r\n");
    for (const Text& note : notes) report.message += Text("\r\n") + note;
    // Notes raise even a successful split's box to the exclamation style.
    report.style = kStyleExclamation;
  }
  return report;
}

void SplitIntoDirectory(const Text& path, const Text& count, const NativePath& out_dir,
                        const SplitWatch& watch) {
  // An empty path is refused before the count is parsed or any file is touched.
  if (CompareText(path, Text()) == 0) {
    // In both branches the finished callback runs before the message is shown.
    if (watch.finished) watch.finished();
    ShowMessage(kChooseFirst, 0);
    return;
  }
  std::int64_t lines = TextToInt(count);
  SplitResult result;
  // A count of 0 never reaches SplitFile; the probe decides between reporting and the fatal
  // division.
  if (lines == 0) {
    result = CheckSplitByZero(path);
  } else {
    SplitOptions options;
    // The list offers positive counts only; a negative one cuts the same pieces as its size
    // would, and numbering them from 1 keeps two pieces from sharing a name.
    options.lines_per_piece = lines < 0 ? -lines : lines;
    options.progress = watch.progress;
    options.on_piece = watch.on_piece;
    // All locking, recovery, name checks and undo happen inside SplitFile; this function only
    // reports.
    result = SplitFile(PathFromText(path), out_dir, options);
  }
  SplitReport report = DescribeSplit(path, out_dir, result);
  if (watch.finished) watch.finished();
  ShowMessage(report.message, report.style);
}

void RecoverRunDirectory() {
  FolderRecovery recovery = RecoverSplitFolder(RunDirectoryPath());
  if (!recovery.failure.empty()) {
    // A recovery failure is shown with the commit-stopped wording, since the stopped split is
    // still pending.
    ShowMessage(Text(kCommitStopped) + Text(recovery.failure), kStyleExclamation);
  } else if (recovery.recovered != Recovered::kNothing) {
    // A folder with nothing to recover produces no message at all.
    ShowMessage(RecoveredLine(recovery.recovered), 0);
  }
}

void SplitCommand(const Text& path, const Text& count, const SplitWatch& watch) {
  // Pieces go to the run directory, the same folder RecoverRunDirectory checks.
  SplitIntoDirectory(path, count, RunDirectoryPath(), watch);
}

}  // namespace vevidav
