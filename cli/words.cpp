/*
 * Turns the splitter's outcomes into console messages in English or Chinese, and builds the help
 * and version texts. Every message is a Say entry of UTF-8 patterns. Fill picks the language and,
 * for English, the singular or plural by a count. It converts the pattern to the console's
 * encoding with FromUtf8 and then puts the caller's arguments in place of {0}, {1} and so on.
 * DescribeSplit is the main path: it reads a SplitResult and SplitContext and appends lines to
 * SplitLines in a fixed order (recovery, this run's ending, the filter's stop, the undo line, the
 * chunk shortfall, the notes). The build must define VEVIDAV_VERSION and VEVIDAV_COPYRIGHT as
 * string literals.
 */
#include "cli/words.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "cli/options.h"
#include "engine/names.h"
#include "engine/piece_cutter.h"

#if !defined(VEVIDAV_VERSION) || !defined(VEVIDAV_COPYRIGHT)
#error "VEVIDAV_VERSION and VEVIDAV_COPYRIGHT must come from the build"
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#endif

namespace vevidav::cli {
namespace {

// One entry of the tables: English (for a count of 1 and for others; one text when they are the
// same) and Chinese, both UTF-8 in this source. {0}, {1}, {2} stand for what the caller fills in.
struct Say {
  // The English text for a count of 1. It is also used for every count when english_many is null.
  const char* english;
  // Used for every count, since the Chinese texts have no plural form.
  const char* chinese;
  // Null by default, so that two-text entries written in braces can leave it out. Fill then falls
  // back to english whatever the count.
  const char* english_many = nullptr;
};

// UTF-8 as the console takes it: the ANSI code page on Windows, the locale's character set on
// Linux (where that is not UTF-8, as iconv converts; what it cannot convert stays UTF-8).
std::string FromUtf8(std::string_view utf8) {
#ifdef _WIN32
  // On Windows the UTF-8 bytes are widened through NativePath and narrowed again by ConsoleText,
  // the same route piece names take to the console.
  return ConsoleText(NativePath(std::u8string(utf8.begin(), utf8.end())));
#else
  // nl_langinfo(CODESET) names the character set of the current LC_CTYPE locale. "ANSI_X3.4-1968"
  // is the name it gives plain ASCII under the C locale. In both that case and UTF-8, the bytes go
  // out unchanged rather than failing to convert.
  const char* charset = nl_langinfo(CODESET);
  if (charset == nullptr || std::strcmp(charset, "UTF-8") == 0 ||
      std::strcmp(charset, "ANSI_X3.4-1968") == 0)
    return std::string(utf8);
  // iconv_open takes the target set first, so this converts from UTF-8 into the locale's set.
  iconv_t convert = iconv_open(charset, "UTF-8");
  // iconv_open's failure value is (iconv_t)-1.
  if (convert == reinterpret_cast<iconv_t>(-1))  // NOLINT(performance-no-int-to-ptr)
    return std::string(utf8);
  // Twice the input plus 16 bytes of room. For example, 10 input bytes get a 36-byte buffer. If a
  // conversion needs more, iconv stops with -1, whole is false, and the UTF-8 is returned instead.
  std::string out(utf8.size() * 2 + 16, '\0');
  // iconv's prototype takes a non-const char** for its input even though it only reads it, so the
  // const is cast away here.
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* put = out.data();
  std::size_t out_left = out.size();
  // Any stop counts as failure: a character the target set lacks, a cut UTF-8 sequence, or a full
  // buffer. Partial output is then thrown away, never mixed with UTF-8.
  const bool whole = iconv(convert, &in, &in_left, &put, &out_left) != static_cast<std::size_t>(-1);
  // Closed before the whole test so the descriptor is released on both the success and the
  // fallback path.
  iconv_close(convert);
  if (!whole) return std::string(utf8);
  // out_left is the unused tail of the buffer. With a 36-byte buffer and 20 bytes left, 16
  // converted bytes remain.
  out.resize(out.size() - out_left);
  return out;
#endif
}

// The text for `language` with {0}, {1}, {2} replaced; `count` picks English's singular.
std::string Fill(Language language, const Say& say, std::initializer_list<std::string> args,
                 std::int64_t count = 2) {
  // Chinese is the default. Only kEnglish switches to the English forms, so any other Language
  // value gets the Chinese text.
  const char* text = say.chinese;
  if (language == Language::kEnglish)
    text = count == 1 || say.english_many == nullptr ? say.english : say.english_many;
  // The pattern is converted before substitution, so the arguments must already be console text.
  // ConsoleText, Quoted and FromUtf8 produce that, and they are what the callers pass.
  const std::string pattern = FromUtf8(text);
  std::string filled;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only a brace, one digit and a brace are replaced, and only when the digit indexes an
    // argument. With two arguments, "{1} bytes" becomes "7 bytes" when the second is "7". "{5}",
    // "{x}" or a brace at the end are copied as they stand. The i + 2 test keeps the closing brace
    // in bounds.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
        pattern[i + 1] >= '0' && pattern[i + 1] < '0' + static_cast<int>(args.size())) {
      // initializer_list has no operator[], so the argument is reached by offsetting begin().
      filled += *(args.begin() + (pattern[i + 1] - '0'));
      // Skips the digit and the closing brace; the loop's ++i then steps past the brace.
      i += 2;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

// Two overloads so both signed counts and unsigned byte totals print in full, with no narrowing
// conversion at the call.
std::string Number(std::int64_t n) { return std::to_string(n); }
std::string Number(std::uint64_t n) { return std::to_string(n); }

// The fixed texts used through Words. Entries have no plural form, so English reads the same for
// every count.
Say SaidWords(Said said) {
  switch (said) {
    case Said::kTryHelp:
      return {"Try 'vevidav-split --help' for more information.",
              "请用 'vevidav-split --help' 查看更多信息。"};
    case Said::kNotAFolder:
      return {"output folder {0} is not a folder", "输出文件夹 {0} 不是文件夹"};
    case Said::kInputIsAFolder:
      return {"{0} is a folder, not a file", "{0} 是文件夹，不是文件"};
    case Said::kStandardInput:
      return {"standard input", "标准输入"};
    case Said::kStdoutFailed:
      return {"cannot write to standard output: {0}", "无法写入标准输出：{0}"};
    case Said::kNotePrefix:
      return {"note: ", "注意："};
    case Said::kCannotMakeFolder:
      return {"cannot create output folder {0}: {1}", "无法创建输出文件夹 {0}：{1}"};
  }
  // Reached only for a value outside the listed enumerators; the message is then empty.
  return {"", ""};
}

// One entry per kind of command-line error. The UsageError's first and second strings fill {0} and
// {1}, as UsageWords passes them.
Say UsageSay(UsageError::Kind kind) {
  switch (kind) {
    case UsageError::Kind::kUnknownOption:
      return {"unknown option '{0}'", "未知的选项 '{0}'"};
    case UsageError::Kind::kTakesNoValue:
      return {"option '{0}' takes no value", "选项 '{0}' 不带值"};
    case UsageError::Kind::kNeedsValue:
      return {"option '{0}' needs a value", "选项 '{0}' 需要一个值"};
    case UsageError::Kind::kInvalidLines:
      return {"invalid number of lines {0}: give a whole number from 1 to 2147483647, digits only",
              "行数 {0} 无效：请给出 1 到 2147483647 之间的整数，只用数字"};
    case UsageError::Kind::kInvalidHeader:
      return {
          "invalid number of header lines {0}: give a whole number from 1 to 2147483647, "
          "digits only",
          "表头行数 {0} 无效：请给出 1 到 2147483647 之间的整数，只用数字"};
    case UsageError::Kind::kEmptyOutputDir:
      return {"the output folder name is empty", "输出文件夹的名字是空的"};
    case UsageError::Kind::kUnknownEncoding:
      return {
          "unknown encoding {0}: give cp936 (also gbk, gb2312, gb18030, ansi) or utf-8 (also "
          "bytes)",
          "未知的编码 {0}：请给出 cp936（也可写 gbk、gb2312、gb18030、ansi）或 utf-8（也可写 "
          "bytes）"};
    case UsageError::Kind::kInvalidSize:
      return {
          "invalid size {0}: give a whole number of bytes from 1, optionally followed by K, "
          "M or G (or KiB, MiB, GiB) for 1024s, or KB, MB or GB for 1000s",
          "大小 {0} 无效：请给出从 1 起的整数字节数，后面可以加 K、M 或 G（也可写 KiB、MiB、"
          "GiB）表示 1024 的倍数，或加 KB、MB 或 GB 表示 1000 的倍数"};
    case UsageError::Kind::kEmptyStem:
      return {"the name stem is empty", "文件名前缀是空的"};
    case UsageError::Kind::kStemSeparator:
      return {"the name stem {0} holds a path separator: give the folder with -d",
              "文件名前缀 {0} 含有路径分隔符：文件夹请用 -d 给出"};
    case UsageError::Kind::kStemDevice:
      return {"the name stem {0} makes Windows device names ({1}): give another",
              "文件名前缀 {0} 会产生 Windows 的设备名（{1}）：请换一个"};
    case UsageError::Kind::kNoFile:
      return {"no file to split", "没有给出要分割的文件"};
    case UsageError::Kind::kExtraOperand:
      return {"one file at a time: extra operand {0}", "一次只能分割一个文件：多余的参数 {0}"};
    case UsageError::Kind::kEmptyFileName:
      return {"the file name is empty", "文件名是空的"};
    case UsageError::Kind::kInvalidSuffixLength:
      return {"invalid number of digits {0}: give a whole number from 1 to 18, digits only",
              "数字位数 {0} 无效：请给出 1 到 18 之间的整数，只用数字"};
    case UsageError::Kind::kInvalidStart:
      return {
          "invalid start number {0}: give a whole number from 0 to 999999999999999999, digits "
          "only",
          "起始编号 {0} 无效：请给出 0 到 999999999999999999 之间的整数，只用数字"};
    case UsageError::Kind::kStartBeyondDigits:
      return {"the start number {0} is too large for -a {1}: give -a a larger number",
              "起始编号 {0} 超出了 -a {1} 的位数：请给 -a 更大的数"};
    case UsageError::Kind::kExtensionNoDot:
      return {"the extension {0} does not start with a dot: write it as, for example, .csv",
              "扩展名 {0} 不是以点开头的：请写成 .csv 这样的形式"};
    case UsageError::Kind::kExtensionInvalid:
      return {
          "the extension {0} cannot be part of a Windows file name: no path separator, control "
          "character or any of < > : \" | ? *, and no dot or space at its end",
          "扩展名 {0} 不能用在 Windows 文件名里：不能含路径分隔符、控制字符或 < > : \" | ? * "
          "中的任何一个，末尾也不能是点或空格"};
    case UsageError::Kind::kEmptyFilter:
      return {"the command of --filter is empty", "--filter 的命令是空的"};
    case UsageError::Kind::kFilterWithMaxBytes:
      return {
          "--filter does not go with -C: under a byte limit a piece's last line may move to "
          "the next piece after it was handed over",
          "--filter 不能与 -C 一起用：有字节限制时，一个文件的最后一行可能在交出后又移到下一个"
          "文件"};
    case UsageError::Kind::kUnknownEol:
      return {"unknown line end {0}: give crlf or lf", "未知的换行方式 {0}：请给出 crlf 或 lf"};
    case UsageError::Kind::kInvalidChunks:
      return {"invalid number of pieces {0}: give a whole number from 1 to 2147483647, digits only",
              "文件个数 {0} 无效：请给出 1 到 2147483647 之间的整数，只用数字"};
    case UsageError::Kind::kChunksWithLines:
      return {"--chunks sets the pieces' size: it cannot be given with -n",
              "--chunks 决定每个文件的大小：不能与 -n 同用"};
    case UsageError::Kind::kChunksWithBytes:
      return {"--chunks sets the pieces' size: it cannot be given with -C",
              "--chunks 决定每个文件的大小：不能与 -C 同用"};
  }
  // A kind outside the listed ones gives an empty message.
  return {"", ""};
}

// The system's own text for `code`, in the user's language where the system has it.
std::string SystemText(Language language, int code) {
#ifdef _WIN32
  // The UI language first; then whatever the system has, so that a reason is never missing.
  const auto chosen = static_cast<LANGID>(language == Language::kChinese
                                              ? MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                                              : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  // The chosen language is tried first, then the user's UI language. The trailing 0 is passed as a
  // language id so the last lookup is not tied to either.
  const LANGID languages[] = {chosen, GetUserDefaultUILanguage(), 0};
  for (LANGID id : languages) {
    const std::wstring wide = SystemMessage(code, id);
    // The system's text is followed by its numeric code in parentheses, so the code can be looked
    // up whatever the language.
    if (!wide.empty()) return ConsoleText(NativePath(wide)) + " (" + std::to_string(code) + ")";
  }
  // When no lookup gave text, only the number is shown, after a word in the user's language.
  return (language == Language::kChinese ? FromUtf8("错误 ") : std::string("error ")) +
         std::to_string(code);
#else
  // The C library's words in the locale that setlocale took, as every tool's.
  (void)language;
  // strerror's text depends on the locale the program set, so the language argument is not needed
  // here.
  return std::strerror(code);
#endif
}

// " (Killed)": the C library's name of a signal, where it has one.
std::string SignalName(int signal) {
#ifdef _WIN32
  (void)signal;
  return {};
#else
  // strsignal may return null, in which case the name and its parentheses are left out entirely.
  const char* name = strsignal(signal);
  return name != nullptr ? std::string(" (") + name + ")" : std::string();
#endif
}

std::string PieceNameOf(const SplitContext& context, std::uint64_t number) {
  // PieceName takes a signed number, hence the cast. ConsoleText turns the native name into
  // console bytes.
  return ConsoleText(PieceName(context.naming, static_cast<std::int64_t>(number)));
}

// "实时库存1.txt … 实时库存7.txt", or the one name.
std::string PieceRange(const SplitContext& context, std::uint64_t first, std::uint64_t last) {
  // When last is not above first, only the first name is returned. For first 1 and last 7 the
  // result is the first name, an ellipsis and the seventh name.
  std::string names = PieceNameOf(context, first);
  if (last > first) {
    names += ' ';
    // The ellipsis is not ASCII, so it goes through FromUtf8 like the table texts.
    names += FromUtf8("…");
    names += ' ';
    names += PieceNameOf(context, last);
  }
  return names;
}

// The line end the split looks for, as the words name it.
std::string LineEndName(const SplitContext& context) {
  // Matches the line end the split searches for: LF when lf_line_ends is set, CR LF otherwise.
  return context.lf_line_ends ? "LF" : "CR LF";
}

// One sentence per note kind. note.first and note.second carry numbers whose meaning depends on
// the kind: a piece range, a byte offset and count, or a count of occurrences.
std::string NoteWords(Language language, const Note& note, const SplitContext& context) {
  switch (note.kind) {
    case Note::Kind::kStalePieces:
      return Fill(language,
                  {"{0} in {1} is left from an earlier split, not part of this one: delete it "
                   "before importing",
                   "{1} 里的 {0} 是以前的分割留下的，不属于这一次：导入前请删除",
                   "{0} in {1} are left from an earlier split, not part of this one: delete them "
                   "before importing"},
                  {PieceRange(context, note.first, note.second), context.folder},
                  note.second > note.first ? 2 : 1);
    case Note::Kind::kZeroByte:
      return Fill(language,
                  {"byte {0} is a zero byte: the {1} bytes from there to the end were not split "
                   "(the file may not be ANSI text, for example Unicode)",
                   "第 {0} 个字节是空字节：从那里到文件末尾的 {1} 个字节没有分割（这个文件可能不是 "
                   "ANSI 文本，例如 Unicode 文本）"},
                  {Number(note.first), Number(note.second)});
    case Note::Kind::kZeroByteRestUnread:
      return Fill(language,
                  {"byte {0} is a zero byte: the rest was neither read nor split (the input may "
                   "not be ANSI text, for example Unicode)",
                   "第 {0} 个字节是空字节：后面的内容没有读取，也没有分割（输入可能不是 ANSI "
                   "文本，例如 Unicode 文本）"},
                  {Number(note.first)});
    case Note::Kind::kNoCrLf:
      // The wording follows the line end asked for. Under CR LF it suggests --eol=lf, which is
      // pointless when LF was already given.
      if (context.lf_line_ends) {
        return Fill(language,
                    {"no LF line end in the file (only CR): it was taken as one line",
                     "文件里没有 LF 换行（只有 CR）：整个文件被当作一行"},
                    {});
      }
      return Fill(language,
                  {"no CR LF line end in the file (only LF or CR): it was taken as one line; "
                   "for LF line ends give --eol=lf",
                   "文件里没有 CR LF 换行（只有 LF 或 CR）：整个文件被当作一行；以 LF "
                   "换行的文件请用 --eol=lf"},
                  {});
    case Note::Kind::kRejectedCrLf:
      return Fill(language,
                  {"{0} CR LF follows a single high byte and was not taken as a line end: those "
                   "lines are joined with the next (the file may be UTF-8)",
                   "有 {0} 处 CR LF 紧跟在单个高位字节后面，没有当作换行：这些行与下一行合在了一起"
                   "（文件可能是 UTF-8 编码）",
                   "{0} CR LFs follow a single high byte and were not taken as line ends: those "
                   "lines are joined with the next (the file may be UTF-8)"},
                  {Number(note.first)}, static_cast<std::int64_t>(note.first));
    case Note::Kind::kOversizedLines: {
      // The header is named only when there is one, since it adds to the bytes a line must fit
      // alongside.
      const bool header = context.header_lines > 0;
      // In English the singular text spells "1" itself, so its {0} goes unused. The plural text
      // below uses it.
      const Say one = header ? Say{"1 line does not fit in {1} with its {3} and the header: it "
                                   "has a piece of its own, {2}",
                                   "有 {0} 行连同 {3} 和表头超过 {1} 个字节：每行单独成为一个"
                                   "文件，第一个是 {2}"}
                             : Say{"1 line does not fit in {1} with its {3}: it has a piece of "
                                   "its own, {2}",
                                   "有 {0} 行连同 {3} 超过 {1} 个字节：每行单独成为一个文件，"
                                   "第一个是 {2}"};
      // Both forms share one Chinese text, which always has the count in {0}.
      const Say many = header ? Say{"{0} lines do not fit in {1} with their {3} and the header: "
                                    "each has a piece of its own, the first is {2}",
                                    one.chinese}
                              : Say{"{0} lines do not fit in {1} with their {3}: each has a "
                                    "piece of its own, the first is {2}",
                                    one.chinese};
      // The English byte limit is a phrase with its own plural, for example "1 byte" or "1048576
      // bytes".
      const std::string bytes = Fill(language, {"{0} byte", "{0} 个字节", "{0} bytes"},
                                     {Number(context.max_bytes)}, context.max_bytes);
      // Argument order is {0} the count of lines, {1} the limit, {2} the first oversized line's
      // piece and {3} the line end. Chinese gets a bare number for {1} because its text carries
      // the word for bytes.
      return Fill(
          language, note.first == 1 ? one : many,
          {Number(note.first), language == Language::kChinese ? Number(context.max_bytes) : bytes,
           PieceNameOf(context, note.second), LineEndName(context)});
    }
  }
  return {};
}

// "up to 500 lines and 1048576 bytes, each starting with the header line,"
std::string Limits(Language language, const SplitContext& context) {
  // Both phrases are built up front, even though only some branches use them.
  std::string lines = Fill(language, {"{0} line", "{0} 行", "{0} lines"},
                           {Number(context.lines_per_piece)}, context.lines_per_piece);
  std::string bytes = Fill(language, {"{0} byte", "{0} 个字节", "{0} bytes"},
                           {Number(context.max_bytes)}, context.max_bytes);
  std::string limits;
  // --chunks overrides the line and byte limits in the wording, since it sets the sizes itself.
  if (context.chunks > 0) {
    limits = Fill(language, {"about equal size", "大小大致相等"}, {});
  } else if (context.lines_per_piece > 0 && context.max_bytes > 0) {
    limits = Fill(language, {"up to {0} and {1}", "每个最多 {0}、{1}"}, {lines, bytes});
  } else if (context.lines_per_piece > 0) {
    limits = Fill(language, {"up to {0}", "每个最多 {0}"}, {lines});
  } else {
    limits = Fill(language, {"up to {0}", "每个最多 {0}"}, {bytes});
  }
  // One header line reads "the header line". More use the plural with their count. The Chinese
  // text does not mention the count.
  if (context.header_lines > 0) {
    limits += Fill(language,
                   {", each starting with the header line,", "，每个都以表头行开头",
                    ", each starting with the {0} header lines,"},
                   {Number(context.header_lines)}, context.header_lines);
  }
  return limits;
}

}  // namespace

// messages is the LC_MESSAGES locale name and language the LANGUAGE list. A null locale, C, POSIX
// or any C.* name means English whatever LANGUAGE holds.
Language LanguageOf(const char* language, const char* messages) {
  // In the C locale gettext translates nothing, whatever LANGUAGE says.
  if (messages == nullptr || std::strcmp(messages, "C") == 0 ||
      std::strcmp(messages, "POSIX") == 0 || std::strncmp(messages, "C.", 2) == 0)
    return Language::kEnglish;
  std::string_view choice = messages;
  if (language != nullptr && language[0] != '\0') {
    // The first language of the list decides: we have English and Chinese, and English is the
    // texts' own, which gettext falls back to as well.
    choice = language;
    // Only the part before the first colon counts. For example, "zh_CN:en" leaves "zh_CN".
    choice = choice.substr(0, choice.find(':'));
  }
  // The first two letters decide. "zh_CN.UTF-8" and "zh_TW" give Chinese, and anything shorter or
  // different gives English. substr clamps, so a one-letter name is safe to compare.
  return choice.substr(0, 2) == "zh" ? Language::kChinese : Language::kEnglish;
}

Language UserLanguage() {
#ifdef _WIN32
  // The primary language of the Windows UI language, with no locale parsing.
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::kChinese
                                                                   : Language::kEnglish;
#else
  // setlocale with null only queries. The answer reflects the environment only after the program
  // has called setlocale itself, since a C program starts in the "C" locale and would otherwise
  // always get English.
  return LanguageOf(std::getenv("LANGUAGE"), std::setlocale(LC_MESSAGES, nullptr));
#endif
}

// The Said text with first and second in {0} and {1}. Entries with fewer placeholders ignore the
// extra arguments.
std::string Words(Language language, Said said, const std::string& first,
                  const std::string& second) {
  return Fill(language, SaidWords(said), {first, second});
}

std::string UsageWords(Language language, const UsageError& error) {
  // Both strings are always passed; each kind's text uses the ones it needs.
  return Fill(language, UsageSay(error.kind), {error.first, error.second});
}

std::string ReasonWords(Language language, const Reason& reason) {
  const std::string path = ConsoleText(reason.path);
  // The quoted path is what step puts into {0}.
  const std::string quoted = Quoted(reason.path);
  // A step's words, then the system's reason when it gave one.
  auto step = [&](const Say& say) {
    std::string words = Fill(language, say, {quoted});
    if (reason.code != 0)
      words += Fill(language, {": {0}", "：{0}"}, {SystemText(language, reason.code)});
    return words;
  };
  switch (reason.kind) {
    case Reason::Kind::kSystem:
      // A bare system error: only the system's text, with no step words around it.
      return SystemText(language, reason.code);
    case Reason::Kind::kNotRegularFile:
      return Fill(language, {"Not a regular file", "不是普通文件"}, {});
    case Reason::Kind::kSymbolicLink:
      return Fill(language,
                  {"Is a symbolic link, not written through", "是符号链接，不会经由它写入"}, {});
    case Reason::Kind::kReadOnly:
      return Fill(language, {"Read-only file", "只读文件"}, {});
    case Reason::Kind::kInputChanged:
      return Fill(language, {"the file changed while it was being read", "文件在读取过程中被改动"},
                  {});
    case Reason::Kind::kNoMemory:
      return Fill(language, {"not enough memory", "内存不足"}, {});
    case Reason::Kind::kEarlierRecord:
      return Fill(language,
                  {"a record of an earlier split is still there", "以前一次分割的记录还在"}, {});
    case Reason::Kind::kNoNameToKeep:
      // Only the file name is shown, not quoted, because the sentence speaks of the original by
      // name.
      return Fill(language,
                  {"no free name to keep the original {0} under", "没有空闲的名字来另存原来的 {0}"},
                  {ConsoleText(reason.path.filename())});
    case Reason::Kind::kCannotRecord:
      return step({"cannot record the split in {0}", "无法在 {0} 里记录这次分割"});
    case Reason::Kind::kCannotFlush:
      return step({"cannot flush the pieces to the disk", "无法把分割的文件写到磁盘上"});
    case Reason::Kind::kCannotReplace:
      return step({"cannot replace {0}", "无法替换 {0}"});
    case Reason::Kind::kCannotRemoveRecord:
      return step({"the record {0} cannot be removed", "无法删除记录 {0}"});
    case Reason::Kind::kCannotReadBack:
      return step({"its first line could not be read back from {0}", "无法从 {0} 读回它的第一行"});
    case Reason::Kind::kLineLost:
      return Fill(
          language,
          {"its first line was lost with the piece before it", "它的第一行随前一个文件一起丢失了"},
          {});
    case Reason::Kind::kUnknown:
      return Fill(language, {"the pieces could not be written", "分割的文件无法写入"}, {});
    case Reason::Kind::kCommandExited:
      // Here code is the command's exit status, not a system error code, so it is printed as a
      // number.
      return Fill(language, {"it exited with status {0}", "它以退出状态 {0} 结束"},
                  {Number(static_cast<std::int64_t>(reason.code))});
    case Reason::Kind::kCommandKilled:
      // Here code is a signal number. {1} is its name in parentheses, or empty where the C library
      // has none.
      return Fill(language, {"it was killed by signal {0}{1}", "它被信号 {0}{1} 终止"},
                  {Number(static_cast<std::int64_t>(reason.code)), SignalName(reason.code)});
  }
  (void)path;
  return {};
}

// Builds the messages for one split. Errors and notes go to lines.err and success summaries to
// lines.summary. stdout_reason, when not null, says why standard output failed, and it changes
// only the cancelled ending.
SplitLines DescribeSplit(Language language, const SplitResult& result, const SplitContext& context,
                         const Reason* stdout_reason) {
  SplitLines lines;
  // Every error passes through here, so --quiet never drops one. count defaults to 2 for the
  // English plural, as in Fill.
  auto err = [&](const Say& say, std::initializer_list<std::string> args, std::int64_t count = 2) {
    lines.err.push_back(Fill(language, say, args, count));
  };
  // What --quiet leaves out: all but the errors.
  auto told = [&](const Say& say, std::initializer_list<std::string> args) {
    if (!context.quiet) err(say, args);
  };
  // A lambda, so the reason text is built only for the endings that show it.
  auto reason = [&] { return ReasonWords(language, result.reason); };
  // Originals kept under a second name hold the user's bytes: told even with --quiet.
  auto tell_kept = [&](const std::vector<KeptOriginal>& kept_originals) {
    for (const KeptOriginal& kept : kept_originals) {
      err({"the original {0} is kept as {1}", "原来的 {0} 已另存为 {1}"},
          {ConsoleText(kept.piece.filename()), ConsoleText(kept.kept.filename())});
    }
  };
  // The earlier split's recovery is told first, so it comes before anything about this run.
  switch (result.recovered) {
    case Recovered::kNothing:
      break;
    case Recovered::kFinished:
      told({"an earlier split into {0} was stopped after its commit: finished it",
            "之前向 {0} 进行的分割在提交后被中断：已将它完成"},
           {context.folder});
      // Originals kept while finishing the earlier split are reported like this run's.
      tell_kept(result.recovered_kept);
      break;
    case Recovered::kUndone:
      told({"an earlier split into {0} was stopped: undid it, the folder is as before",
            "之前向 {0} 进行的分割被中断：已将它撤销，文件夹恢复原样"},
           {context.folder});
      break;
  }
  // Set by endings that leave the folder unchanged, so one closing line can say so below.
  bool undone = false;
  switch (result.ending) {
    case Ending::kDone: {
      // No pieces but a header: the text had no lines beyond it. The count picks "the header line"
      // or the plural.
      if (result.pieces_written == 0 && context.header_lines > 0) {
        lines.summary.push_back(
            Fill(language,
                 {"no lines in {0} beyond the header line: nothing written",
                  "{0} 里除了表头没有别的行：什么也没有写入",
                  "no lines in {0} beyond the {1} header lines: nothing written"},
                 {context.input, Number(context.header_lines)}, context.header_lines));
      } else if (result.pieces_written == 0) {
        lines.summary.push_back(
            Fill(language, {"no lines in {0}: nothing written", "{0} 里没有任何行：什么也没有写入"},
                 {context.input}));
      } else if (context.filter) {
        lines.summary.push_back(Fill(
            language,
            {"1 piece of {1} handed to the command ({2})", "已把 {0} 个文件交给命令，{1}（{2}）",
             "{0} pieces of {1} handed to the command ({2})"},
            {Number(result.pieces_written), Limits(language, context),
             PieceRange(context, 1, static_cast<std::uint64_t>(result.pieces_written))},
            result.pieces_written));
      } else {
        // {1} is the Limits phrase and {3} the range of piece names. Chinese reorders them in its
        // own text.
        lines.summary.push_back(
            Fill(language,
                 {"1 piece of {1} written to {2} ({3})", "已向 {2} 写入 {0} 个文件，{1}（{3}）",
                  "{0} pieces of {1} written to {2} ({3})"},
                 {Number(result.pieces_written), Limits(language, context), context.folder,
                  PieceRange(context, 1, static_cast<std::uint64_t>(result.pieces_written))},
                 result.pieces_written));
      }
      tell_kept(result.kept_originals);
      break;
    }
    case Ending::kRecoveryFailed:
      err({"an earlier split into {0} was stopped and cannot be finished: {1}; nothing split",
           "之前向 {0} 进行的分割被中断，无法完成：{1}；这次没有分割"},
          {context.folder, reason()});
      break;
    case Ending::kFolderBusy:
      // The busy and lock messages use the quoted folder, where the others use the folder as it
      // stands.
      err({"another split is writing into {0}: try again when it has finished",
           "另一个分割正在向 {0} 写入：请等它完成后再试"},
          {context.quoted_folder});
      break;
    case Ending::kFolderUnlockable:
      err({"cannot lock {0} against another split: {1}; nothing written",
           "无法锁定 {0} 以防另一个分割同时写入：{1}；什么也没有写入"},
          {context.quoted_folder, reason()});
      break;
    case Ending::kDeviceName:
      err({"the piece name {0} is a Windows device; nothing written",
           "文件名 {0} 是 Windows 的设备名；什么也没有写入"},
          {Quoted(result.path.filename())});
      break;
    case Ending::kNameTooLong:
      err({"name too long for the file system: {0}; nothing written",
           "文件名太长，文件系统不接受：{0}；什么也没有写入"},
          {Quoted(result.path)});
      break;
    case Ending::kHeaderTooLong:
      err({"the header of {0} is longer than {1} bytes: is it a text with {2} line ends? "
           "Nothing written",
           "{0} 的表头超过 {1} 个字节：它的换行是 {2} 吗？什么也没有写入"},
          {context.input, Number(static_cast<std::uint64_t>(kMaxHeaderBytes)),
           LineEndName(context)});
      break;
    case Ending::kSizeUnknown:
      err({"{0} is a stream, whose size is not known: --chunks needs a file (give its name, or "
           "redirect it with <); nothing written",
           "{0} 是长度未知的流：--chunks 需要一个文件（请给出文件名，或用 < 重定向）；什么也"
           "没有写入"},
          {context.input});
      break;
    case Ending::kInputUnreadable:
    // Both endings share one message. The reason tells them apart.
    case Ending::kInputChanged:
      err({"cannot read {0}: {1}", "无法读取 {0}：{1}"}, {context.input, reason()});
      undone = true;
      break;
    case Ending::kCancelled:
      // When the caller passes stdout's failure, that is what is reported instead of
      // "interrupted".
      if (stdout_reason != nullptr) {
        lines.err.push_back(
            Words(language, Said::kStdoutFailed, ReasonWords(language, *stdout_reason)));
      } else {
        err({"interrupted", "已中断"}, {});
      }
      undone = true;
      break;
    case Ending::kPiecesFailed: {
      // first_failures lists only some failures, each with its own reason.
      for (const PieceFailure& failure : result.first_failures) {
        err({"cannot write {0}: {1}", "无法写入 {0}：{1}"},
            {Quoted(failure.path), ReasonWords(language, failure.reason)});
      }
      // The failures not listed are counted. With 12 failed and 5 listed, this gives "… and 7 more
      // pieces not written".
      const auto unlisted =
          result.pieces_failed - static_cast<std::int64_t>(result.first_failures.size());
      if (unlisted > 0) {
        err({"… and 1 more piece not written", "……另有 {0} 个文件未能写入",
             "… and {0} more pieces not written"},
            {Number(unlisted)}, unlisted);
      }
      undone = true;
      break;
    }
    // A general failure shows only its reason, with no step words before it.
    case Ending::kFailed:
      lines.err.push_back(reason());
      undone = true;
      break;
    case Ending::kTooManyPieces:
      // The range shown runs from the first name to the last one the digits allow, so the user
      // sees where numbering ends. The digit count picks the English singular or plural.
      err({"more pieces are needed than 1 digit can number ({1}): give -a a larger number",
           "需要的文件数超过了 {0} 位数字能编号的范围（{1}）：请给 -a 更大的数",
           "more pieces are needed than {0} digits can number ({1}): give -a a larger number"},
          {Number(static_cast<std::int64_t>(context.naming.digits)),
           PieceRange(context, 1, static_cast<std::uint64_t>(MostPieces(context.naming)))},
          context.naming.digits);
      undone = true;
      break;
    case Ending::kNotStrictText:
      // Under --strict, each note becomes an error. The notes are not listed again below.
      for (const Note& note : result.notes) {
        err({"refused with --strict: {0}", "因为 --strict 而拒绝：{0}"},
            {NoteWords(language, note, context)});
      }
      undone = true;
      break;
    // undone stays false: the commit went partly through, and the next split into the folder
    // completes it.
    case Ending::kCommitStopped:
      err({"the pieces could not all be put in place: {0}; the next split into {1} finishes it",
           "分割的文件没能全部放好：{0}；下一次向 {1} 分割时会完成"},
          {reason(), context.folder});
      break;
    case Ending::kCommandFailed:
      // An exit status or signal means the command ran and failed. Any other reason means the
      // piece could not be handed to it.
      if (result.reason.kind == Reason::Kind::kCommandExited ||
          result.reason.kind == Reason::Kind::kCommandKilled) {
        err({"the command for {0} failed: {1}", "处理 {0} 的命令失败：{1}"},
            {Quoted(result.path), reason()});
      } else {
        err({"cannot hand {0} to the command: {1}", "无法把 {0} 交给命令：{1}"},
            {Quoted(result.path), reason()});
      }
      undone = true;
      break;
  }
  // A command's work is not ours to take back: say what went to the commands instead.
  if (undone && context.filter) {
    undone = false;
    if (result.pieces_handed == 0) {
      err({"stopped: no piece went to the command before", "已停止：之前没有文件交给命令"}, {});
    } else {
      err({"stopped: 1 piece before went to the command ({1}); what it did there is not undone",
           "已停止：之前的 {0} 个文件已交给命令（{1}）；命令对它们所做的不会撤销",
           "stopped: {0} pieces before went to the command ({1}); what it did there is not "
           "undone"},
          {Number(result.pieces_handed),
           PieceRange(context, 1, static_cast<std::uint64_t>(result.pieces_handed))},
          result.pieces_handed);
    }
  }
  // The summary is cleared only after the switch, so --quiet drops it whatever ending filled it.
  if (context.quiet) lines.summary.clear();
  if (undone) {
    err({"nothing changed in {0}: the split was undone", "{0} 里没有任何改动：分割已撤销"},
        {context.folder});
  }
  // Under --strict the notes were already the errors, and the chunk note does not apply to a
  // refused split.
  if (result.ending == Ending::kNotStrictText) return lines;  // its notes were its errors
  // Shown only after a quiet-free success that wrote at least one piece but fewer than --chunks
  // asked for. For example, --chunks=10 on a three-line text gives 3 pieces and this note.
  if (!context.quiet && result.Succeeded() && context.chunks > result.pieces_written &&
      result.pieces_written > 0) {
    lines.err.push_back(
        Words(language, Said::kNotePrefix) +
        Fill(language,
             {"{0} pieces asked for, {1} written: a piece holds whole lines, and the text has "
              "too few of them or lines longer than a share",
              "要求 {0} 个文件，写了 {1} 个：每个文件只含完整的行，而文本的行数太少，或者有的"
              "行比一份还长"},
             {Number(context.chunks), Number(result.pieces_written)}));
  }
  for (const Note& note : result.notes) {
    // Under --quiet, all notes are skipped.
    if (context.quiet) break;  // notes tell of a split that succeeded: no error
    lines.err.push_back(Words(language, Said::kNotePrefix) + NoteWords(language, note, context));
  }
  return lines;
}

// The example names come from the real naming helpers, so the help always shows the names a split
// would write.
std::string HelpText(Language language) {
  // "DIR" is the placeholder folder the help text uses for -d.
  NativePath dir("DIR");
  std::string first = ConsoleText(PiecePath(dir, 1));
  std::string second = ConsoleText(PiecePath(dir, 2));
  std::string stem = ConsoleText(NativePath(DefaultStem()));
  // Three digits and .csv, to match the "-a 3 --extension=.csv -d out" example below.
  PieceNaming padded;
  padded.digits = 3;
  padded.extension = NativePath(".csv").native();
  std::string padded_first = ConsoleText(NativePath("out") / PieceName(padded, 1));
#ifdef _WIN32
  // Each option column is padded to 26 characters so the descriptions line up. Windows adds /? to
  // the help option.
  const char* help_option = "  -h, --help, /?          ";
  // cmd /c runs the command: its variables are %NAME%, and it knows no single quotes.
  const char* filter_example = "--filter=\"gzip > %FILE%.gz\"";
  const char* shell = "cmd /c";
#else
  const char* help_option = "  -h, --help              ";
  const char* filter_example = "--filter='gzip > $FILE.gz'";
  const char* shell = "/bin/sh -c";
#endif
  // No line is wider than 79 columns (a Chinese character takes two), so that none wraps in an
  // 80-column console.
  if (language == Language::kChinese) {
    // The English text is empty because, with Chinese chosen, Fill uses only the Chinese one. Its
    // placeholders are {0} and {1} the first two pieces, {2} the default lines, {3} the stem, {4}
    // the help option, {5} the shell, {6} the filter example and {7} the padded name.
    return Fill(language,
                {"",
                 "用法：vevidav-split [选项]... FILE\n"
                 "把 FILE（以 CR LF 换行的文本）分割成每个 LINES 行的若干文件：\n"
                 "  {0}, {1}, ...\n"
                 "同名的文件会被替换；字节原样复制。\n"
                 "FILE 为 - 时读取标准输入。\n"
                 "\n"
                 "  -n, --lines=LINES       每个文件的行数，1 到 2147483647，只用数字\n"
                 "                          （默认 {2}）\n"
                 "  -C, --max-bytes=SIZE    每个文件最多 SIZE 个字节，每行连同它的 CR LF 计算，\n"
                 "                          表头也算在内；数字后可加 K、M 或 G（也可写 KiB、\n"
                 "                          MiB、GiB）表示 1024 的倍数，加 KB、MB 或 GB 表示\n"
                 "                          1000 的倍数。没有 -n 时就没有行数限制；有 -n 时，\n"
                 "                          先达到的限制结束一个文件。单独一行也放不下时，它\n"
                 "                          自成一个文件\n"
                 "  -d, --output-dir=DIR    存放分割文件的文件夹，不存在时连同上级文件夹一起\n"
                 "                          创建（默认：当前文件夹）\n"
                 "      --header[=H]        前 H 行（默认 1）是表头，每个文件都以它开头，-n\n"
                 "                          计算表头之后的行；不超过 H 行的文本什么也不写\n"
                 "      --encoding=ENC      怎样找换行：cp936（也可写 gbk、gb2312、gb18030、\n"
                 "                          ansi；默认）不把双字节字符里的 CR LF 当作换行，\n"
                 "                          utf-8（也可写 bytes）把每个 CR LF 都当作换行\n"
                 "      --eol=EOL           换行方式：crlf（默认）或 lf（来自 Unix 程序的\n"
                 "                          文本；LF 前的 CR 属于这一行）\n"
                 "      --keep-line-ends    每行都保留它的换行，完整文件的最后一行也一样：\n"
                 "                          各文件按顺序连起来（去掉重复的表头）就是原文本\n"
                 "      --chunks=N          分成大约 N 个字节数相等的文件，只含完整的行，\n"
                 "                          每个文件在跨过它那一份末尾的那一行结束；不能与\n"
                 "                          -n、-C 同用，FILE 必须是文件（不能是管道）\n"
                 "      --strict            本来会给出注意事项的文本（空字节、没有换行、\n"
                 "                          双字节字符里的 CR LF）当作错误：什么也不改\n"
                 "      --stem=TEXT         文件名为 TEXT1.txt、TEXT2.txt ...（默认 {3}）；\n"
                 "                          TEXT 不能含路径分隔符：文件夹由 -d 给出\n"
                 "  -a, --suffix-length=N   编号前补 0，补足 N 位（1 到 18）；需要的文件数\n"
                 "                          超过 N 位数字能编的号时，分割被拒绝，什么也不改\n"
                 "      --start=K           从 K 开始编号，0 或更大（默认 1）\n"
                 "      --extension=.EXT    文件名以 .EXT（连同它的点）结尾，代替 .txt；为空\n"
                 "                          时没有扩展名\n"
                 "      --verbose           每写完一个文件，在标准输出上打印它的路径、行数和\n"
                 "                          字节数，用制表符分隔；标准输出上只有这些，其他\n"
                 "                          信息都写到标准错误\n"
                 "  -q, --quiet             只打印错误：没有总结、注意事项和进度\n"
                 "      --filter=COMMAND    不写文件，而把每个文件的内容依次交给 COMMAND 的标准\n"
                 "                          输入；COMMAND 由 {5} 运行，环境变量 FILE\n"
                 "                          是这个文件本来的路径。不能与 -C 一起用\n"
                 "{4}显示本帮助并退出\n"
                 "      --version           显示版本并退出\n"
                 "\n"
                 "文本在文件的第一个空字节处结束。完整的文件最后一行之后没有换行（除非用了\n"
                 "--keep-line-ends）；较短的最后一个文件每行之后都有换行。\n"
                 "\n"
                 "分割要么整个完成，要么什么也不改：所有文件在最后一起放到位；在那之前，无论\n"
                 "是什么让分割停下（出错、Ctrl+C、被杀死、断电），下一次向该文件夹分割开始时，\n"
                 "文件夹都会恢复原样。\n"
                 "\n"
                 "用 --filter 时，命令对交给它的文件所做的事无法撤销：第一个失败的命令（退出\n"
                 "状态不是 0，或被信号终止）让分割停下，退出状态为 1，后面的文件不再交出。\n"
                 "命令与本程序共用标准输出和标准错误；--verbose 在每个命令成功后列出它的文件。\n"
                 "\n"
                 "示例：\n"
                 "  vevidav-split --header -n 50000 list.txt\n"
                 "      每个文件 50000 行，都以 list.txt 的表头行开头\n"
                 "  vevidav-split {6} list.txt\n"
                 "      每个文件交给 gzip 压缩，vevidav-split 自己不写文件\n"
                 "  vevidav-split -C 100MB -a 3 --extension=.csv -d out list.txt\n"
                 "      每个文件最多 100000000 个字节：{7}, ...\n"
                 "\n"
                 "退出状态：\n"
                 "  0    所有文件都已写入（或者没有可写的）\n"
                 "  1    分割失败或被拒绝，没有任何改动（文件无法读取、某个文件无法写入……）；\n"
                 "       只有当消息说下一次向该文件夹分割时会完成时例外\n"
                 "  2    命令行有误\n"
                 "  130  被中断（Ctrl+C，在 Linux 上还有 TERM 或 HUP 信号），没有任何改动\n"},
                {first, second, std::to_string(kDefaultLines), stem, help_option, shell,
                 filter_example, padded_first});
  }
  // English is assembled by concatenation rather than Fill, so it goes through no FromUtf8
  // conversion. The inserted names are already console text.
  return "Usage: vevidav-split [OPTION]... FILE\n"
         "Split FILE, a text with CR LF line ends, into pieces of LINES lines each:\n"
         "  " +
         first + ", " + second +
         ", ...\n"
         "Files of those names are replaced; the bytes are copied unchanged.\n"
         "With FILE -, read standard input.\n"
         "\n"
         "  -n, --lines=LINES       lines per piece, 1 to 2147483647, digits only\n"
         "                          (default " +
         std::to_string(kDefaultLines) +
         ")\n"
         "  -C, --max-bytes=SIZE    at most SIZE bytes per piece, each line counted with\n"
         "                          its CR LF, the header included; K, M or G (or KiB,\n"
         "                          MiB, GiB) after the number for 1024s, KB, MB or GB\n"
         "                          for 1000s. Without -n there is then no line limit;\n"
         "                          with -n, the first limit reached ends the piece. A\n"
         "                          line that cannot fit alone gets a piece of its own\n"
         "  -d, --output-dir=DIR    the folder for the pieces, made with its parents when\n"
         "                          missing (default: the current folder)\n"
         "      --header[=H]        the first H lines (default 1) are a header that\n"
         "                          starts every piece, -n counting the lines after it;\n"
         "                          a text of H lines or fewer writes nothing\n"
         "      --encoding=ENC      how line ends are found: cp936 (also gbk, gb2312,\n"
         "                          gb18030, ansi; the default) takes no CR LF inside a\n"
         "                          double-byte character, utf-8 (also bytes) takes\n"
         "                          every CR LF\n"
         "      --eol=EOL           the line end: crlf (the default) or lf, for texts\n"
         "                          from Unix programs (a CR before the LF is the line's)\n"
         "      --keep-line-ends    every line keeps its line end, a full piece's last\n"
         "                          line too: the pieces joined in order, less the\n"
         "                          repeated header, are the text\n"
         "      --chunks=N          about N pieces of equal bytes, of whole lines, each\n"
         "                          ending with the line that crosses the end of its\n"
         "                          share; not with -n or -C, and FILE must be a file\n"
         "                          (not a pipe)\n"
         "      --strict            what would be a note about the text (a zero byte, no\n"
         "                          line end, a CR LF inside a double-byte character) is\n"
         "                          an error instead: nothing changed\n"
         "      --stem=TEXT         name the pieces TEXT1.txt, TEXT2.txt, ... (default\n"
         "                          " +
         stem +
         "); TEXT holds no path separator: the folder\n"
         "                          is -d's\n"
         "  -a, --suffix-length=N   pad the numbers with zeros to N digits, 1 to 18; a\n"
         "                          split needing more pieces than N digits can number\n"
         "                          is refused, and nothing changed\n"
         "      --start=K           number the pieces from K, 0 or more (default 1)\n"
         "      --extension=.EXT    end the names in .EXT, with its dot, instead of .txt;\n"
         "                          empty for none\n"
         "      --verbose           as each piece is finished, print its path, lines and\n"
         "                          bytes, separated by tabs, on standard output: that is\n"
         "                          all it carries, all else goes to standard error\n"
         "  -q, --quiet             print only errors: no summary, no notes, no progress\n"
         "      --filter=COMMAND    write no file: hand each piece in turn to the\n"
         "                          standard input of COMMAND, run by " +
         shell +
         ",\n"
         "                          with FILE set to the piece's path. Not with -C\n" +
         help_option +
         "show this help and exit\n"
         "      --version           show the version and exit\n"
         "\n"
         "The text ends at the file's first zero byte. A full piece has no line end after\n"
         "its last line (unless --keep-line-ends); a shorter last piece has one after\n"
         "every line.\n"
         "\n"
         "A split is whole or not at all: the pieces are put in place together at the\n"
         "end, and whatever stops the split before (an error, Ctrl+C, a kill, a power\n"
         "cut), the folder is as it was once the next split into it starts.\n"
         "\n"
         "With --filter=COMMAND, what a command does with a piece cannot be undone: the\n"
         "first command that fails (a status other than 0, or a signal) stops the split\n"
         "with exit status 1, and no further piece is handed over. The commands share\n"
         "the standard output and error; --verbose lists a piece once its command\n"
         "succeeded.\n"
         "\n"
         "Examples:\n"
         "  vevidav-split --header -n 50000 list.txt\n"
         "      pieces of 50000 lines, each starting with list.txt's header line\n"
         "  vevidav-split " +
         filter_example +
         " list.txt\n"
         "      each piece compressed by gzip; vevidav-split writes no file itself\n"
         "  vevidav-split -C 100MB -a 3 --extension=.csv -d out list.txt\n"
         "      pieces of at most 100000000 bytes: " +
         padded_first +
         ", ...\n"
         "\n"
         "Exit status:\n"
         "  0    every piece written (or nothing to write)\n"
         "  1    the split failed or was refused, and nothing changed (the file could not\n"
         "       be read, a piece could not be written, ...), unless the message says the\n"
         "       next split into the folder finishes it\n"
         "  2    the command line is wrong\n"
         "  130  interrupted (Ctrl+C, and on Linux a TERM or HUP signal); nothing changed\n";
}

std::string VersionText(Language language) {
  // The first two lines as GNU leaves them in every language: help2man and scripts read them.
  const std::string names =
      "vevidav-split " VEVIDAV_VERSION "\nCopyright (C) " VEVIDAV_COPYRIGHT ".\n";
  return names + Fill(language,
                      {"License MIT: the MIT License <https://opensource.org/licenses/MIT>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n",
                       "许可证 MIT：MIT 许可证 <https://opensource.org/licenses/MIT>。\n"
                       "本软件是自由软件：您可以自由修改和重新发布它。\n"
                       "在法律允许的范围内没有任何担保。\n"},
                      {});
}

}  // namespace vevidav::cli
