/*
 * Checks the head of a list file before a split. CheckListStart reads it block by block through a
 * LineEndScanner until a line end, a zero byte or the end of the file, and returns which of these
 * came first. ListRefusal turns each result other than kSplittable into the text the window shows.
 * Failing to open or read counts as splittable, so that the split itself reports the failure.
 */
#include "ui/list_check.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/line_end.h"

namespace vevidav::ui {
namespace {

// 这个文件是 Unicode 文本，请在记事本里用「另存为」选 ANSI 编码后再分割。
constexpr char kUnicode[] =
    "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xCA\xC7 Unicode \xCE\xC4\xB1\xBE\xA3\xAC\xC7\xEB"
    "\xD4\xDA\xBC\xC7\xCA\xC2\xB1\xBE\xC0\xEF\xD3\xC3\xA1\xB8\xC1\xED\xB4\xE6\xCE\xAA\xA1"
    "\xB9\xD1\xA1 ANSI \xB1\xE0\xC2\xEB\xBA\xF3\xD4\xD9\xB7\xD6\xB8\xEE\xA1\xA3";
// 这个文件是空的（0 字节），没有可以分割的内容，请检查是不是选错了文件。
constexpr char kEmpty[] =
    "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xCA\xC7\xBF\xD5\xB5\xC4\xA3\xA8"
    "0 \xD7\xD6\xBD\xDA"
    "\xA3\xA9\xA3\xAC\xC3\xBB\xD3\xD0\xBF\xC9\xD2\xD4\xB7\xD6\xB8\xEE\xB5\xC4\xC4\xDA\xC8"
    "\xDD\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCA\xC7\xB2\xBB\xCA\xC7\xD1\xA1\xB4\xED\xC1\xCB"
    "\xCE\xC4\xBC\xFE\xA1\xA3";
// 这个文件里没有 Windows 换行（CR LF），可能来自其他系统（只用 LF 换行），无法按行分割。
// 请用写字板打开它，另存为纯文本文档后再分割，或让导出它的程序改用 Windows 换行。
constexpr char kNoCrLf[] =
    "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xC0\xEF\xC3\xBB\xD3\xD0 Windows \xBB\xBB\xD0\xD0"
    "\xA3\xA8"
    "CR LF\xA3\xA9\xA3\xAC\xBF\xC9\xC4\xDC\xC0\xB4\xD7\xD4\xC6\xE4\xCB\xFB\xCF"
    "\xB5\xCD\xB3\xA3\xA8\xD6\xBB\xD3\xC3 LF \xBB\xBB\xD0\xD0\xA3\xA9\xA3\xAC\xCE\xDE\xB7"
    "\xA8\xB0\xB4\xD0\xD0\xB7\xD6\xB8\xEE\xA1\xA3\xC7\xEB\xD3\xC3\xD0\xB4\xD7\xD6\xB0\xE5"
    "\xB4\xF2\xBF\xAA\xCB\xFC\xA3\xAC\xC1\xED\xB4\xE6\xCE\xAA\xB4\xBF\xCE\xC4\xB1\xBE\xCE"
    "\xC4\xB5\xB5\xBA\xF3\xD4\xD9\xB7\xD6\xB8\xEE\xA3\xAC\xBB\xF2\xC8\xC3\xB5\xBC\xB3\xF6"
    "\xCB\xFC\xB5\xC4\xB3\xCC\xD0\xF2\xB8\xC4\xD3\xC3 Windows \xBB\xBB\xD0\xD0\xA1\xA3";
// 没有写入任何文件。
constexpr char kNothingWritten[] =
    "\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xC8\xCE\xBA\xCE\xCE\xC4\xBC\xFE\xA1\xA3";

}  // namespace

ListStart CheckListStart(const NativePath& path, const std::function<void()>& between_blocks,
                         std::size_t block_size) {
  InputFile input;
  Reason reason;
  // An open failure is left to the split, which gives its own reason.
  if (!input.Open(path, &reason)) return ListStart::kSplittable;
  // One byte more than a block: a CR that ends a block is kept in front of the next, where its
  // LF may be; the scanner then finds the pair in one place, as the splitter does.
  std::vector<char> buffer(block_size + 1);
  LineEndScanner scanner;
  std::size_t carried = 0;
  bool read_any = false;
  for (;;) {
    // Each read lands after any carried CR, so the buffer then holds carried + got bytes; the
    // extra byte in the buffer leaves room for that.
    std::int64_t got = input.Read(buffer.data() + carried, block_size, &reason);
    if (got < 0) return ListStart::kSplittable;
    if (got == 0) break;
    read_any = true;
    const std::size_t size = carried + static_cast<std::size_t>(got);
    // Only the new bytes are searched; a carried byte is always a CR, never a zero.
    const void* zero = std::memchr(buffer.data() + carried, 0, static_cast<std::size_t>(got));
    // text is the length up to the first zero byte, or the whole filled buffer when there is none.
    const std::size_t text =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer.data()) : size;
    // A trailing CR is held back from the scan because its LF may be the next block's first byte:
    // a block ending in "abc\r" scans only "abc" and moves the "\r" to buffer[0].
    const std::size_t keep = !zero && buffer[text - 1] == '\r' ? 1 : 0;
    std::size_t end = 0;
    // A positive count from the scanner, over the bytes before any zero byte, means a line end
    // came first.
    if (scanner.Skip(buffer.data(), text - keep, 0, 1, &end) > 0) return ListStart::kSplittable;
    // A zero byte with no line end before it marks a Unicode save.
    if (zero) return ListStart::kUnicode;
    if (keep) buffer[0] = '\r';
    carried = keep;
    if (between_blocks) between_blocks();
  }
  // The loop ends only at the end of the file with no line end found: any byte read gives kNoCrLf,
  // none gives kEmpty.
  return read_any ? ListStart::kNoCrLf : ListStart::kEmpty;
}

Text ListRefusal(ListStart start, const Text& path) {
  const char* why = nullptr;
  switch (start) {
    case ListStart::kSplittable:
      return Text();
    case ListStart::kEmpty:
      why = kEmpty;
      break;
    case ListStart::kUnicode:
      why = kUnicode;
      break;
    case ListStart::kNoCrLf:
      why = kNoCrLf;
      break;
  }
  // Joined with CR LF: the reason, the path, then the note that nothing was written; kSplittable
  // has already returned, so why is set.
  return Text(why) + Text("\r\n") + path + Text("\r\n") + Text(kNothingWritten);
}

}  // namespace vevidav::ui
