/*
 * Turns the splitter's results into the text and icon style of the one message box shown after a
 * split, or after recovery when the program starts. DescribeSplit begins with Outcome, which picks
 * the words for each Ending and, for the endings it marks that way, adds a line saying the folder
 * is unchanged. It then puts any recovery of an earlier split in front and adds the originals kept
 * under a second name. Last come the notes, after a blank line. ReasonWords and SystemWords render
 * failures: they use the system's own message when the user's interface language is Chinese and
 * that message has ideographs, and fixed words otherwise, always followed by the numeric code. All
 * lines are joined with CR LF.
 */
#include "ui/split_words.h"

#include <algorithm>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/names.h"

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
// Surrounded by spaces: KeptWords puts it between the piece's file name and the name the original
// was kept under.
constexpr char kKeptAs[] = " \xD2\xD1\xC1\xED\xB4\xE6\xCE\xAA ";
// 注意：文件夹里还有以前留下的 a 到 b，不属于这次分割，导入前请删除。
constexpr char kStaleStart[] =
    "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xBB\xB9\xD3\xD0\xD2\xD4\xC7"
    "\xB0\xC1\xF4\xCF\xC2\xB5\xC4 ";
// Used only when a stale range has two ends, between the first and the last piece name.
constexpr char kStaleTo[] = " \xB5\xBD ";
// Closes the stale-pieces note, whether one name or a range was given.
constexpr char kStaleEnd[] =
    "\xA3\xAC\xB2\xBB\xCA\xF4\xD3\xDA\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE\xA3\xAC\xB5\xBC\xC8"
    "\xEB\xC7\xB0\xC7\xEB\xC9\xBE\xB3\xFD\xA1\xA3";
// 注意：文件的第 p 个字节是空字节，从那里到文件末尾的 r 个字节没有分割（这个文件可能不是 ANSI
// 文本，例如 Unicode 文本）。
constexpr char kZeroStart[] = "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA ";
// Goes between the two numbers of a kZeroByte note: the zero byte's position before it, and the
// count of bytes left unsplit after it.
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
// Follows the count of unsplit bytes and closes the kZeroByte note.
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
// Follows the count of CR LF pairs that were not taken as line ends.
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

// Why a step failed, where the system's own text does not say it.
// 不是普通文件
constexpr char kNotRegularFile[] = "\xB2\xBB\xCA\xC7\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE";
// 是符号链接，不会经由它写入
constexpr char kSymbolicLink[] =
    "\xCA\xC7\xB7\xFB\xBA\xC5\xC1\xB4\xBD\xD3\xA3\xAC\xB2\xBB\xBB\xE1\xBE\xAD\xD3\xC9\xCB\xFC\xD0"
    "\xB4\xC8\xEB";
// 是只读文件
constexpr char kReadOnly[] = "\xCA\xC7\xD6\xBB\xB6\xC1\xCE\xC4\xBC\xFE";
// 文件在读取过程中被改动
constexpr char kChangedWhileRead[] =
    "\xCE\xC4\xBC\xFE\xD4\xDA\xB6\xC1\xC8\xA1\xB9\xFD\xB3\xCC\xD6\xD0\xB1\xBB\xB8\xC4\xB6\xAF";
// 内存不足
constexpr char kNoMemory[] = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3";
// 文件夹里还有以前一次分割的记录
constexpr char kEarlierRecord[] =
    "\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xBB\xB9\xD3\xD0\xD2\xD4\xC7\xB0\xD2\xBB\xB4\xCE\xB7\xD6\xB8"
    "\xEE\xB5\xC4\xBC\xC7\xC2\xBC";
// 没有空闲的名字来另存原来的
constexpr char kNoNameToKeep[] =
    "\xC3\xBB\xD3\xD0\xBF\xD5\xCF\xD0\xB5\xC4\xC3\xFB\xD7\xD6\xC0\xB4\xC1\xED\xB4\xE6\xD4\xAD\xC0"
    "\xB4\xB5\xC4 ";
// 无法在这里记录这次分割：
constexpr char kCannotRecord[] =
    "\xCE\xDE\xB7\xA8\xD4\xDA\xD5\xE2\xC0\xEF\xBC\xC7\xC2\xBC\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE\xA3"
    "\xBA";
// 无法把分割的文件写到磁盘上
constexpr char kCannotFlush[] =
    "\xCE\xDE\xB7\xA8\xB0\xD1\xB7\xD6\xB8\xEE\xB5\xC4\xCE\xC4\xBC\xFE\xD0\xB4\xB5\xBD\xB4\xC5\xC5"
    "\xCC\xC9\xCF";
// 无法替换
constexpr char kCannotReplace[] = "\xCE\xDE\xB7\xA8\xCC\xE6\xBB\xBB ";
// 无法删除记录
constexpr char kCannotRemoveRecord[] = "\xCE\xDE\xB7\xA8\xC9\xBE\xB3\xFD\xBC\xC7\xC2\xBC ";
// 无法读回这个文件的第一行，它在
constexpr char kCannotReadBack[] =
    "\xCE\xDE\xB7\xA8\xB6\xC1\xBB\xD8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA\xD2\xBB\xD0"
    "\xD0\xA3\xAC\xCB\xFC\xD4\xDA ";
// 这个文件的第一行随前一个文件一起丢失了
constexpr char kLineLost[] =
    "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA\xD2\xBB\xD0\xD0\xCB\xE6\xC7\xB0\xD2\xBB\xB8"
    "\xF6\xCE\xC4\xBC\xFE\xD2\xBB\xC6\xF0\xB6\xAA\xCA\xA7\xC1\xCB";
// 分割的文件无法写入
constexpr char kWritesFailed[] =
    "\xB7\xD6\xB8\xEE\xB5\xC4\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB";

// A system error in our words, where the system has none in Chinese.
// 磁盘空间不足
constexpr char kDiskFull[] = "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3";
// 文件正被另一个程序使用
constexpr char kInUse[] =
    "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC1\xED\xD2\xBB\xB8\xF6\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3";
// 拒绝访问
constexpr char kAccessDenied[] = "\xBE\xDC\xBE\xF8\xB7\xC3\xCE\xCA";
// 找不到文件或文件夹
constexpr char kNotFound[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE\xBB\xF2\xCE\xC4\xBC\xFE\xBC\xD0";
// 文件名太长
constexpr char kTooLong[] = "\xCE\xC4\xBC\xFE\xC3\xFB\xCC\xAB\xB3\xA4";
// 这是一个文件夹
constexpr char kIsFolder[] = "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0";
// 磁盘或设备出错
constexpr char kDeviceError[] = "\xB4\xC5\xC5\xCC\xBB\xF2\xC9\xE8\xB1\xB8\xB3\xF6\xB4\xED";
// 管道的另一端已经关闭
constexpr char kReaderGone[] =
    "\xB9\xDC\xB5\xC0\xB5\xC4\xC1\xED\xD2\xBB\xB6\xCB\xD2\xD1\xBE\xAD\xB9\xD8\xB1\xD5";
// 系统错误
constexpr char kOtherError[] = "\xCF\xB5\xCD\xB3\xB4\xED\xCE\xF3";
// （错误代码
constexpr char kErrorCode[] = "\xA3\xA8\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB ";
// ）
constexpr char kCloseParen[] = "\xA3\xA9";
// ：
constexpr char kColon[] = "\xA3\xBA";

// 表头超过 65536 个字节，分割没有进行（这个文件的换行可能不是 CR LF）
constexpr char kHeaderTooLong[] =
    "\xB1\xED\xCD\xB7\xB3\xAC\xB9\xFD 65536 \xB8\xF6\xD7\xD6\xBD\xDA\xA3\xAC\xB7\xD6\xB8\xEE\xC3"
    "\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xA8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xBB\xBB\xD0\xD0"
    "\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7 CR LF\xA3\xA9";
// 分割被中断
constexpr char kCancelled[] = "\xB7\xD6\xB8\xEE\xB1\xBB\xD6\xD0\xB6\xCF";

// Plain decimal digits from std::to_string with no grouping, so 112 gives "112".
Text Number(std::uint64_t n) { return Text(std::to_string(n)); }

// Only the last component of the path, so a message names a piece by its file name rather than its
// full path.
Text FileName(const NativePath& path) { return TextFromPath(path.filename()); }

#ifdef _WIN32
// The system's own text for `code` when the user's language is Chinese and the system has the
// text in it; empty otherwise, and our words stand in.
Text SystemText(int code) {
  // The language of the user's interface, not the locale used for formats.
  const LANGID language = GetUserDefaultUILanguage();
  // PRIMARYLANGID ignores the sublanguage, so every Chinese variant passes this check.
  if (PRIMARYLANGID(language) != LANG_CHINESE) return Text();
  // The sentence goes inside ours: SystemMessage leaves no line end or full stop of its own.
  const std::wstring wide = SystemMessage(code, language);
  // Only Chinese is shown: a text in another language is no better than ours.
  if (std::none_of(wide.begin(), wide.end(), [](wchar_t c) { return c >= 0x4E00 && c <= 0x9FFF; }))
    return Text();
  // Reached only when at least one character lies between U+4E00 and U+9FFF, the main block of CJK
  // ideographs. A single such character is enough, so a text that is mostly another language also
  // passes. The wide text is turned into Text by the same conversion that is used for paths.
  return TextFromPath(NativePath(wide));
}
#else
// The window runs on Windows only; elsewhere (its tests) our words stand for every system error.
Text SystemText(int /*code*/) { return Text(); }
#endif

// One fixed phrase for each SystemErrorKind. The return after the switch covers a value outside
// the listed kinds.
Text OurWords(SystemErrorKind kind) {
  switch (kind) {
    case SystemErrorKind::kDiskFull:
      return Text(kDiskFull);
    case SystemErrorKind::kInUse:
      return Text(kInUse);
    case SystemErrorKind::kAccessDenied:
      return Text(kAccessDenied);
    case SystemErrorKind::kNotFound:
      return Text(kNotFound);
    case SystemErrorKind::kNameTooLong:
      return Text(kTooLong);
    case SystemErrorKind::kIsFolder:
      return Text(kIsFolder);
    case SystemErrorKind::kDeviceError:
      return Text(kDeviceError);
    case SystemErrorKind::kReaderGone:
      return Text(kReaderGone);
    case SystemErrorKind::kOther:
      return Text(kOtherError);
  }
  return Text(kOtherError);
}

// "磁盘空间不足（错误代码 112）": the system's text, or ours, and the code for whoever helps.
Text SystemWords(int code) {
  // The system's words come first, and ours only when SystemText gives nothing, which is always
  // the case outside Windows or for a language other than Chinese.
  Text words = SystemText(code);
  if (words.empty()) words = OurWords(KindOfSystemError(code));
  // The code goes through unsigned before widening, so a negative code shows as its 32-bit value:
  // -1 gives 4294967295, not a 20-digit number.
  return words + kErrorCode + Number(static_cast<std::uint64_t>(static_cast<unsigned>(code))) +
         kCloseParen;
}

// A step's words, then the system's after a colon.
Text Step(const Text& words, int code) {
  // A code of 0 means the step failed without a system error, so its words stand alone; any other
  // code adds a colon and SystemWords, for example the step's words, then the disk-full phrase,
  // then its code in brackets.
  return code == 0 ? words : words + kColon + SystemWords(code);
}

// What happened, before the kept originals and the notes.
SplitReport Outcome(const Text& path, const NativePath& out_dir, const SplitResult& result) {
  // Added only after the endings that leave the folder untouched: size unknown, not strict text,
  // unreadable input, changed input, cancelled, failed pieces, failed and too many pieces.
  const Text unchanged = Text("\r\n") + kNothingChanged;
  switch (result.ending) {
    case Ending::kDone:
      // The only ending with style 0 here; DescribeSplit still raises it to an exclamation when a
      // note follows.
      return {Text(kDone), 0};
    case Ending::kRecoveryFailed:
      return {Text(kRecoveryFailed) + ReasonWords(result.reason), kStyleExclamation};
    case Ending::kFolderBusy:
      // The folder names the place another split holds, so nothing there was touched.
      return {Text(kFolderBusy) + TextFromPath(out_dir), kStyleExclamation};
    case Ending::kFolderUnlockable:
      return {Text(kFolderUnlockable) + TextFromPath(out_dir) + Text("\r\n") +
                  ReasonWords(result.reason),
              kStyleExclamation};
    case Ending::kDeviceName:
      // result.path is the offending name, shown whole so the user sees which component is
      // refused.
      return {Text(kDeviceName) + TextFromPath(result.path), kStyleExclamation};
    case Ending::kNameTooLong:
      return {Text(kNameTooLong) + TextFromPath(result.path), kStyleExclamation};
    case Ending::kHeaderTooLong:
      return {Text(kHeaderTooLong), kStyleExclamation};
    case Ending::kSizeUnknown:
    case Ending::kNotStrictText:
      // The window asks for neither equal shares nor a strict split.
      return {Text(kIncomplete) + unchanged, kStyleExclamation};
    case Ending::kInputUnreadable:
      // The path is the box's text as it stands, not the converted path; the reason goes on a line
      // of its own.
      return {Text(kCannotRead) + path + Text("\r\n") + ReasonWords(result.reason) + unchanged,
              kStyleExclamation};
    case Ending::kInputChanged:
      return {Text(kInputChanged) + path + unchanged, kStyleExclamation};
    case Ending::kCancelled:
      return {Text(kCancelled) + unchanged, kStyleExclamation};
    // Each failure listed in first_failures gets its own line. A total line follows only when
    // pieces_failed exceeds kMaxListedFailures, so a count equal to that limit shows no total even
    // though every failure is listed.
    case Ending::kPiecesFailed: {
      Text message(kNotWritten);
      for (const PieceFailure& failure : result.first_failures)
        message += Text("\r\n") + TextFromPath(failure.path) + kColon + ReasonWords(failure.reason);
      if (result.pieces_failed > static_cast<std::int64_t>(kMaxListedFailures))
        message += Text("\r\n") + kInAll +
                   Number(static_cast<std::uint64_t>(result.pieces_failed)) + kFiles;
      return {message + unchanged, kStyleExclamation};
    }
    case Ending::kFailed:
      return {Text(kIncomplete) + ReasonWords(result.reason) + unchanged, kStyleExclamation};
    case Ending::kTooManyPieces:
      // The window's numbers are never padded: they do not run out.
      return {Text(kIncomplete) + unchanged, kStyleExclamation};
    // No unchanged line: pieces may already be in place, and the words say the rest is completed
    // at the next split or start.
    case Ending::kCommitStopped:
      return {Text(kCommitStopped) + ReasonWords(result.reason), kStyleExclamation};
    case Ending::kCommandFailed:  // the window hands no piece to a command
      return {Text(kIncomplete) + ReasonWords(result.reason), kStyleExclamation};
  }
  // Reached only by a value outside the listed endings.
  return {Text(kIncomplete), kStyleExclamation};
}

// One line for each note, or empty when the window has nothing to say about that kind.
Text NoteWords(const Note& note) {
  switch (note.kind) {
    case Note::Kind::kStalePieces: {
      // PiecePath with an empty directory yields just the piece's name, which FileName then takes
      // as it is.
      Text line = Text(kStaleStart) + FileName(PiecePath(NativePath(), note.first));
      // A range only when the last piece number is above the first. With first 7 and second 9 both
      // names appear; with first and second both 7 only one name appears.
      if (note.second > note.first)
        line += Text(kStaleTo) + FileName(PiecePath(NativePath(), note.second));
      return line + kStaleEnd;
    }
    case Note::Kind::kZeroByte:
      return Text(kZeroStart) + Number(note.first) + kZeroMiddle + Number(note.second) + kZeroEnd;
    case Note::Kind::kZeroByteRestUnread:
      return Text(kZeroStart) + Number(note.first) + kZeroRestUnread;
    case Note::Kind::kNoCrLf:
      return Text(kNoCrLf);
    case Note::Kind::kRejectedCrLf:
      return Text(kRejectedStart) + Number(note.first) + kRejectedEnd;
    // The empty line is dropped by DescribeSplit, so this note neither adds a line nor raises the
    // style.
    case Note::Kind::kOversizedLines:
      // The window sets no byte limit: no line is ever too long for it.
      return Text();
  }
  return Text();
}

}  // namespace

// Only kSystem goes straight to SystemWords. The kinds that name a failed step go through Step, so
// a code of 0 leaves the step's words alone. kNoNameToKeep shows only a file name; the other kinds
// with a path show it whole.
Text ReasonWords(const Reason& reason) {
  switch (reason.kind) {
    case Reason::Kind::kSystem:
      return SystemWords(reason.code);
    case Reason::Kind::kNotRegularFile:
      return Text(kNotRegularFile);
    case Reason::Kind::kSymbolicLink:
      return Text(kSymbolicLink);
    case Reason::Kind::kReadOnly:
      return Text(kReadOnly);
    case Reason::Kind::kInputChanged:
      return Text(kChangedWhileRead);
    case Reason::Kind::kNoMemory:
      return Text(kNoMemory);
    case Reason::Kind::kEarlierRecord:
      return Text(kEarlierRecord);
    case Reason::Kind::kNoNameToKeep:
      return Text(kNoNameToKeep) + FileName(reason.path);
    case Reason::Kind::kCannotRecord:
      return Step(Text(kCannotRecord) + TextFromPath(reason.path), reason.code);
    case Reason::Kind::kCannotFlush:
      return Step(Text(kCannotFlush), reason.code);
    case Reason::Kind::kCannotReplace:
      return Step(Text(kCannotReplace) + TextFromPath(reason.path), reason.code);
    case Reason::Kind::kCannotRemoveRecord:
      return Step(Text(kCannotRemoveRecord) + TextFromPath(reason.path), reason.code);
    case Reason::Kind::kCannotReadBack:
      return Step(Text(kCannotReadBack) + TextFromPath(reason.path), reason.code);
    case Reason::Kind::kLineLost:
      return Text(kLineLost);
    case Reason::Kind::kUnknown:
    case Reason::Kind::kCommandExited:  // the window hands no piece to a command
    case Reason::Kind::kCommandKilled:
      return Text(kWritesFailed);
  }
  // Reached only by a value outside the listed kinds.
  return Text(kWritesFailed);
}

// kNothing gives empty text. DescribeRecovery then yields an empty message when nothing was kept
// either, and RecoverRunDirectory shows no box for an empty message.
Text RecoveredWords(Recovered recovered) {
  switch (recovered) {
    case Recovered::kNothing:
      return Text();
    case Recovered::kFinished:
      return Text(kFinishedEarlier);
    case Recovered::kUndone:
      return Text(kUndoneEarlier);
  }
  return Text();
}

namespace {

// A line for each original kept under a second name: 原来的 X 已另存为 Y.
Text KeptWords(const std::vector<KeptOriginal>& kept_originals) {
  // Every line starts with CR LF, so the result can be appended straight after a message, and an
  // empty list adds nothing.
  Text lines;
  for (const KeptOriginal& kept : kept_originals)
    lines += Text("\r\n") + kOriginal + FileName(kept.piece) + kKeptAs + FileName(kept.kept);
  return lines;
}

}  // namespace

// The box reads top to bottom: what recovery did to an earlier split and the originals it kept,
// then this split's outcome, then the originals kept now, and then, after a blank line, the notes.
SplitReport DescribeSplit(const Text& path, const NativePath& out_dir, const SplitResult& result) {
  SplitReport report = Outcome(path, out_dir, result);
  // What was found of an earlier split comes first: it happened first.
  if (result.recovered != Recovered::kNothing) {
    // The recovery part ends in CR LF, so the outcome always starts on a new line.
    report.message = RecoveredWords(result.recovered) + KeptWords(result.recovered_kept) +
                     Text("\r\n") + report.message;
  }
  report.message += KeptWords(result.kept_originals);
  std::vector<Text> notes;
  for (const Note& note : result.notes) {
    if (Text line = NoteWords(note); !line.empty()) notes.push_back(line);
  }
  if (!notes.empty()) {
    // This extra CR LF, together with the CR LF in front of each note, leaves one empty line
    // between the outcome and the notes.
    report.message += Text("\r\n");
    for (const Text& note : notes) report.message += Text("\r\n") + note;
    // Any note turns even a successful split into an exclamation box, so the user stops to read
    // it.
    report.style = kStyleExclamation;
  }
  return report;
}

// A failed recovery reuses the words of a stopped commit with its reason. Any other recovery is
// shown with style 0, even an undone one.
SplitReport DescribeRecovery(const FolderRecovery& recovery) {
  if (recovery.failed)
    return {Text(kCommitStopped) + ReasonWords(recovery.reason), kStyleExclamation};
  return {RecoveredWords(recovery.recovered) + KeptWords(recovery.kept), 0};
}

}  // namespace vevidav
