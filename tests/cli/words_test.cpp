// vevidav-split's words in both languages: every kind of outcome and note told in each, the
// language chosen as gettext chooses it.
#include "cli/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace vevidav::cli {
namespace {

// A text of the tables (UTF-8 here) as the program writes it: the ANSI code page on Windows.
std::string Shown(const std::string& utf8) {
  // The UTF-8 bytes are first copied into a std::u8string, so NativePath reads them as UTF-8 and
  // not in the narrow encoding. ConsoleText then yields the bytes the program would write. Every
  // expected line in these tests is passed through here, so expectations and DescribeSplit's
  // output are compared in the same encoding.
  return ConsoleText(NativePath(std::u8string(utf8.begin(), utf8.end())));
}

// Each case gives LANGUAGE (null when unset) and the messages locale. Traced cases: the C and
// POSIX locales give English even with LANGUAGE set; an empty LANGUAGE acts as unset; a zh_TW
// locale also gives Chinese; otherwise LANGUAGE's first entry decides, so "en_US:zh_CN" gives
// English under a zh_CN locale and "zh_CN:en" gives Chinese under de_DE; de_DE alone falls back to
// English.
TEST(LanguageOf, FollowsGettextsOrder) {
  // Raw C strings let a case pass nullptr for an unset LANGUAGE, exactly as an environment lookup
  // would return it.
  const struct {
    const char* language;
    const char* messages;
    Language expected;
  } cases[] = {
      {nullptr, "C", Language::kEnglish},
      {nullptr, "C.UTF-8", Language::kEnglish},
      {nullptr, "POSIX", Language::kEnglish},
      // In the C locale nothing is translated, whatever LANGUAGE asks.
      {"zh_CN", "C", Language::kEnglish},
      {nullptr, "zh_CN.UTF-8", Language::kChinese},
      {"", "zh_CN.UTF-8", Language::kChinese},
      {nullptr, "zh_TW.UTF-8", Language::kChinese},
      {"en_US:zh_CN", "zh_CN.UTF-8", Language::kEnglish},
      {"zh_CN:en", "de_DE.UTF-8", Language::kChinese},
      {nullptr, "de_DE.UTF-8", Language::kEnglish},
  };
  for (const auto& c : cases) {
    // A null LANGUAGE is replaced by "(unset)" before building the std::string, since constructing
    // one from nullptr is undefined. A failure is then labelled, for example, "(unset) / C.UTF-8".
    SCOPED_TRACE(std::string(c.language ? c.language : "(unset)") + " / " + c.messages);
    EXPECT_EQ(LanguageOf(c.language, c.messages), c.expected);
  }
}

// Builds a result that ended through SplitResult::End. The reason defaults to a value-initialized
// Reason for endings whose words carry no reason.
SplitResult Ended(Ending ending, Reason reason = {}) {
  SplitResult result;
  result.End(ending, std::move(reason));
  return result;
}

// Builds a result with a piece count and notes. End is never called, so the ending is whatever a
// default SplitResult holds; the cases using it expect a success summary.
SplitResult Done(std::int64_t pieces, std::vector<Note> notes = {}) {
  SplitResult result;
  result.pieces_written = pieces;
  result.notes = std::move(notes);
  return result;
}

// The notes are attached to a kNotStrictText ending. The expected words repeat each note after
// "refused with --strict: " instead of "note: ".
SplitResult NotStrict(std::vector<Note> notes) {
  SplitResult result = Ended(Ending::kNotStrictText);
  result.notes = std::move(notes);
  return result;
}

// Twelve pieces fail but only one is listed in first_failures. The words name that one and count
// the remainder: 12 - 1 = 11 gives "… and 11 more pieces not written".
SplitResult PiecesFailed() {
  SplitResult result = Ended(Ending::kPiecesFailed);
  result.pieces_failed = 12;
  result.first_failures.push_back({NativePath("p2.txt"), {Reason::Kind::kReadOnly, 0, {}}});
  return result;
}

// result.path is what the device-name and name-too-long endings quote. For "/out/CON1.txt" the
// expected words show only 'CON1.txt', while for "long" the whole path is shown.
SplitResult WithPath(SplitResult result, NativePath path) {
  result.path = std::move(path);
  return result;
}

// Adds an (original, kept copy) pair given as full paths under /out. The expected words name only
// "p1.txt" and "p1.txt.bak".
SplitResult KeptFirst(SplitResult result) {
  result.kept_originals.push_back({NativePath("/out/p1.txt"), NativePath("/out/p1.txt.bak")});
  return result;
}

// Records how an earlier, interrupted split into the folder was dealt with. Its line comes before
// the ending's own lines on the error stream.
SplitResult Recovered(SplitResult result, Recovered how) {
  result.recovered = how;
  return result;
}

// An earlier split finished now had kept the original of p1.txt.
SplitResult FinishedKeepingTheFirst(SplitResult result) {
  // A finished recovery may bring its own kept originals; these are worded right after the
  // recovery line, ahead of the current ending.
  result.recovered = Recovered::kFinished;
  // A throwaway result is built only to reuse KeptFirst's pair, so both helpers describe the same
  // kept p1.txt.
  result.recovered_kept = KeptFirst(SplitResult()).kept_originals;
  return result;
}

// One parameter of the suite: a result, the header line count, and the expected standard-output
// and error lines per language. The trailing fields have defaults, so most cases list only the
// first seven. The positional order matters: OversizedLines passes false and then 100 for filter
// and max_bytes.
struct WordsCase {
  const char* name;
  SplitResult result;
  std::int64_t header_lines;
  std::vector<std::string> out_english;
  std::vector<std::string> err_english;
  std::vector<std::string> out_chinese;
  std::vector<std::string> err_chinese;
  bool filter = false;  // the pieces went to a command each
  // Zero leaves the byte limit out of the summary. With 100, the summary reads "up to 1000 lines
  // and 100 bytes" and the oversized-lines note quotes 100.
  std::int64_t max_bytes = 0;
  // A nonzero count asks for pieces of about equal size. With 5 asked and Done(2), a "5 pieces
  // asked for, 2 written" note is expected. Only ChunksFewerThanAsked and SizeUnknown set this
  // field.
  std::int64_t chunks = 0;
  // When true, the missing-line-end note speaks of LF and CR. The NotStrict case expects "no LF
  // line end in the file (only CR)" instead of the CR LF wording.
  bool lf_line_ends = false;
};

// googletest calls this to print a failing parameter, so a failure shows the case's name instead
// of a dump of the struct's bytes.
void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.name; }

class WordsTest : public ::testing::TestWithParam<WordsCase> {};

// Every outcome, note and reason of our own in both languages, as the lines of the program.
TEST_P(WordsTest, TellsEachKindInBothLanguages) {
  const WordsCase& c = GetParam();
  SplitContext context;
  // The input is handed over already quoted. The folder is given both plain and quoted, because
  // summaries use /out while the busy and lock messages use '/out'.
  context.input = "'in.txt'";
  context.folder = "/out";
  context.quoted_folder = "'/out'";
  // This figure is what the summaries show as "up to 1000 lines"; header_lines adds "each starting
  // with the 2 header lines".
  context.lines_per_piece = 1000;
  context.max_bytes = c.max_bytes;
  context.header_lines = c.header_lines;
  context.filter = c.filter;
  context.chunks = c.chunks;
  context.lf_line_ends = c.lf_line_ends;
  // The same result and context are described in both languages, so each case checks both
  // translations against one outcome.
  for (Language language : {Language::kEnglish, Language::kChinese}) {
    const bool english = language == Language::kEnglish;
    SCOPED_TRACE(english ? "English" : "Chinese");
    // DescribeSplit returns two lists. summary holds the lines for standard output, err those for
    // the error stream; a failure leaves summary empty.
    SplitLines lines = DescribeSplit(language, c.result, context);
    std::vector<std::string> out, err;
    // The expectations are converted here, not in the case table, so the table can stay in
    // readable UTF-8.
    for (const std::string& line : english ? c.out_english : c.out_chinese)
      out.push_back(Shown(line));
    for (const std::string& line : english ? c.err_english : c.err_chinese)
      err.push_back(Shown(line));
    EXPECT_EQ(lines.summary, out);
    EXPECT_EQ(lines.err, err);
  }
}

// The closing error line whenever a failed split was rolled back. The Filter suite's failures
// never end with it, since what went to a command is not undone.
const std::string kUndone = "nothing changed in /out: the split was undone";
const std::string kUndoneZh = "/out 里没有任何改动：分割已撤销";

// Long expected lines are written in two literals each.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
INSTANTIATE_TEST_SUITE_P(
    Kinds, WordsTest,
    ::testing::Values(
        WordsCase{"Done",
                  Done(3),
                  0,
                  {"3 pieces of up to 1000 lines written to /out (实时库存1.txt … 实时库存3.txt)"},
                  {},
                  {"已向 /out 写入 3 个文件，每个最多 1000 行（实时库存1.txt … 实时库存3.txt）"},
                  {}},
        WordsCase{
            "OnePieceWithHeader",
            Done(1),
            2,
            {"1 piece of up to 1000 lines, each starting with the 2 header lines, written to "
             "/out (实时库存1.txt)"},
            {},
            {"已向 /out 写入 1 个文件，每个最多 1000 行，每个都以表头行开头（实时库存1.txt）"},
            {}},
        WordsCase{"NothingToWrite",
                  Done(0),
                  0,
                  {"no lines in 'in.txt': nothing written"},
                  {},
                  {"'in.txt' 里没有任何行：什么也没有写入"},
                  {}},
        WordsCase{"NothingBeyondTheHeader",
                  Done(0),
                  2,
                  {"no lines in 'in.txt' beyond the 2 header lines: nothing written"},
                  {},
                  {"'in.txt' 里除了表头没有别的行：什么也没有写入"},
                  {}},
        WordsCase{
            "EveryNote",
            Done(1, {{Note::Kind::kStalePieces, 2, 4},
                     {Note::Kind::kZeroByte, 14, 35632},
                     {Note::Kind::kZeroByteRestUnread, 9},
                     {Note::Kind::kNoCrLf},
                     {Note::Kind::kRejectedCrLf, 3},
                     {Note::Kind::kRejectedCrLf, 1}}),
            0,
            {"1 piece of up to 1000 lines written to /out (实时库存1.txt)"},
            {"note: 实时库存2.txt … 实时库存4.txt in /out are left from an earlier split, "
             "not part of this one: delete them before importing",
             "note: byte 14 is a zero byte: the 35632 bytes from there to the end were not "
             "split (the file may not be ANSI text, for example Unicode)",
             "note: byte 9 is a zero byte: the rest was neither read nor split (the input "
             "may not be ANSI text, for example Unicode)",
             "note: no CR LF line end in the file (only LF or CR): it was taken as one line; "
             "for LF line ends give --eol=lf",
             "note: 3 CR LFs follow a single high byte and were not taken as line ends: "
             "those lines are joined with the next (the file may be UTF-8)",
             "note: 1 CR LF follows a single high byte and was not taken as a line end: "
             "those lines are joined with the next (the file may be UTF-8)"},
            {"已向 /out 写入 1 个文件，每个最多 1000 行（实时库存1.txt）"},
            {"注意：/out 里的 实时库存2.txt … 实时库存4.txt 是以前的分割留下的，不属于这一次："
             "导入前请删除",
             "注意：第 14 个字节是空字节：从那里到文件末尾的 35632 个字节没有分割（这个文件"
             "可能不是 ANSI 文本，例如 Unicode 文本）",
             "注意：第 9 个字节是空字节：后面的内容没有读取，也没有分割（输入可能不是 ANSI "
             "文本，例如 Unicode 文本）",
             "注意：文件里没有 CR LF 换行（只有 LF 或 CR）：整个文件被当作一行；以 LF 换行的文件"
             "请用 --eol=lf",
             "注意：有 3 处 CR LF 紧跟在单个高位字节后面，没有当作换行：这些行与下一行合在了"
             "一起（文件可能是 UTF-8 编码）",
             "注意：有 1 处 CR LF 紧跟在单个高位字节后面，没有当作换行：这些行与下一行合在了"
             "一起（文件可能是 UTF-8 编码）"}},
        WordsCase{"RecoveryFailed",
                  Ended(Ending::kRecoveryFailed, {Reason::Kind::kEarlierRecord, 0, {}}),
                  0,
                  {},
                  {"an earlier split into /out was stopped and cannot be finished: a record of an "
                   "earlier split is still there; nothing split"},
                  {},
                  {"之前向 /out 进行的分割被中断，无法完成：以前一次分割的记录还在；这次没有分割"}},
        WordsCase{"FolderBusyAfterAnUndone",
                  Recovered(Ended(Ending::kFolderBusy), Recovered::kUndone),
                  0,
                  {},
                  {"an earlier split into /out was stopped: undid it, the folder is as before",
                   "another split is writing into '/out': try again when it has finished"},
                  {},
                  {"之前向 /out 进行的分割被中断：已将它撤销，文件夹恢复原样",
                   "另一个分割正在向 '/out' 写入：请等它完成后再试"}},
        WordsCase{"EarlierSplitKeptAnOriginal",
                  FinishedKeepingTheFirst(Ended(Ending::kFolderBusy)),
                  0,
                  {},
                  {"an earlier split into /out was stopped after its commit: finished it",
                   "the original p1.txt is kept as p1.txt.bak",
                   "another split is writing into '/out': try again when it has finished"},
                  {},
                  {"之前向 /out 进行的分割在提交后被中断：已将它完成", "原来的 p1.txt 已另存为 p1.txt.bak",
                   "另一个分割正在向 '/out' 写入：请等它完成后再试"}},
        WordsCase{"FolderUnlockable",
                  Recovered(Ended(Ending::kFolderUnlockable, {Reason::Kind::kNoMemory, 0, {}}),
                            Recovered::kFinished),
                  0,
                  {},
                  {"an earlier split into /out was stopped after its commit: finished it",
                   "cannot lock '/out' against another split: not enough memory; nothing written"},
                  {},
                  {"之前向 /out 进行的分割在提交后被中断：已将它完成",
                   "无法锁定 '/out' 以防另一个分割同时写入：内存不足；什么也没有写入"}},
        WordsCase{"HeaderTooLong",
                  Ended(Ending::kHeaderTooLong),
                  1,
                  {},
                  {"the header of 'in.txt' is longer than 65536 bytes: is it a text with CR LF "
                   "line ends? Nothing written"},
                  {},
                  {"'in.txt' 的表头超过 65536 个字节：它的换行是 CR LF 吗？什么也没有写入"}},
        WordsCase{"InputChanged",
                  Ended(Ending::kInputChanged, {Reason::Kind::kInputChanged, 0, {}}),
                  0,
                  {},
                  {"cannot read 'in.txt': the file changed while it was being read", kUndone},
                  {},
                  {"无法读取 'in.txt'：文件在读取过程中被改动", kUndoneZh}},
        WordsCase{"Cancelled",
                  Ended(Ending::kCancelled),
                  0,
                  {},
                  {"interrupted", kUndone},
                  {},
                  {"已中断", kUndoneZh}},
        WordsCase{
            "PiecesFailed",
            PiecesFailed(),
            0,
            {},
            {"cannot write 'p2.txt': Read-only file", "… and 11 more pieces not written", kUndone},
            {},
            {"无法写入 'p2.txt'：只读文件", "……另有 11 个文件未能写入", kUndoneZh}},
        WordsCase{"FailedLineLost",
                  Ended(Ending::kFailed, {Reason::Kind::kLineLost, 0, {}}),
                  0,
                  {},
                  {"its first line was lost with the piece before it", kUndone},
                  {},
                  {"它的第一行随前一个文件一起丢失了", kUndoneZh}},
        WordsCase{"OversizedLines",
                  Done(3, {{Note::Kind::kOversizedLines, 2, 2}}),
                  0,
                  {"3 pieces of up to 1000 lines and 100 bytes written to /out (实时库存1.txt … "
                   "实时库存3.txt)"},
                  {"note: 2 lines do not fit in 100 bytes with their CR LF: each has a piece of "
                   "its own, the first is 实时库存2.txt"},
                  {"已向 /out 写入 3 个文件，每个最多 1000 行、100 个字节（实时库存1.txt … "
                   "实时库存3.txt）"},
                  {"注意：有 2 行连同 CR LF 超过 100 个字节：每行单独成为一个文件，第一个是 "
                   "实时库存2.txt"},
                  false,
                  100},
        WordsCase{"KeptOriginal",
                  KeptFirst(Done(1)),
                  0,
                  {"1 piece of up to 1000 lines written to /out (实时库存1.txt)"},
                  {"the original p1.txt is kept as p1.txt.bak"},
                  {"已向 /out 写入 1 个文件，每个最多 1000 行（实时库存1.txt）"},
                  {"原来的 p1.txt 已另存为 p1.txt.bak"}},
        WordsCase{"DeviceName",
                  WithPath(Ended(Ending::kDeviceName), NativePath("/out/CON1.txt")),
                  0,
                  {},
                  {"the piece name 'CON1.txt' is a Windows device; nothing written"},
                  {},
                  {"文件名 'CON1.txt' 是 Windows 的设备名；什么也没有写入"}},
        WordsCase{"NameTooLong",
                  WithPath(Ended(Ending::kNameTooLong), NativePath("long")),
                  0,
                  {},
                  {"name too long for the file system: 'long'; nothing written"},
                  {},
                  {"文件名太长，文件系统不接受：'long'；什么也没有写入"}},
        WordsCase{"InputUnreadable",
                  Ended(Ending::kInputUnreadable, {Reason::Kind::kNoMemory, 0, {}}),
                  0,
                  {},
                  {"cannot read 'in.txt': not enough memory", kUndone},
                  {},
                  {"无法读取 'in.txt'：内存不足", kUndoneZh}},
        // A record that cannot be written is named against the piece being started.
        WordsCase{"PieceFailedOnTheRecord",
                  [] {
                    // A single failure fills first_failures completely, so no "… and N more" line
                    // follows. The kCannotRecord reason names its record file, "journal", through
                    // the reason's third field.
                    SplitResult result = Ended(Ending::kPiecesFailed);
                    result.pieces_failed = 1;
                    result.first_failures.push_back(
                        {NativePath("p65.txt"), {Reason::Kind::kCannotRecord, 0, "journal"}});
                    return result;
                  }(),
                  0,
                  {},
                  {"cannot write 'p65.txt': cannot record the split in 'journal'", kUndone},
                  {},
                  {"无法写入 'p65.txt'：无法在 'journal' 里记录这次分割", kUndoneZh}},
        WordsCase{"CommitStopped",
                  Ended(Ending::kCommitStopped, {Reason::Kind::kUnknown, 0, {}}),
                  0,
                  {},
                  {"the pieces could not all be put in place: the pieces could not be written; "
                   "the next split into /out finishes it"},
                  {},
                  {"分割的文件没能全部放好：分割的文件无法写入；下一次向 /out 分割时会完成"}},
        WordsCase{"ChunksFewerThanAsked",
                  Done(2),
                  0,
                  {"2 pieces of about equal size written to /out (实时库存1.txt … 实时库存2.txt)"},
                  {"note: 5 pieces asked for, 2 written: a piece holds whole lines, and the text "
                   "has too few of them or lines longer than a share"},
                  {"已向 /out 写入 2 个文件，大小大致相等（实时库存1.txt … 实时库存2.txt）"},
                  {"注意：要求 5 个文件，写了 2 个：每个文件只含完整的行，而文本的行数太少，或者"
                   "有的行比一份还长"},
                  false,
                  0,
                  5},
        WordsCase{"SizeUnknown",
                  Ended(Ending::kSizeUnknown),
                  0,
                  {},
                  {"'in.txt' is a stream, whose size is not known: --chunks needs a file (give "
                   "its name, or redirect it with <); nothing written"},
                  {},
                  {"'in.txt' 是长度未知的流：--chunks 需要一个文件（请给出文件名，或用 < "
                   "重定向）；什么也没有写入"},
                  false,
                  0,
                  2},
        WordsCase{"NotStrictTextWithLf",
                  NotStrict({{Note::Kind::kNoCrLf}, {Note::Kind::kZeroByte, 3, 4}}),
                  0,
                  {},
                  {"refused with --strict: no LF line end in the file (only CR): it was taken as "
                   "one line",
                   "refused with --strict: byte 3 is a zero byte: the 4 bytes from there to the "
                   "end were not split (the file may not be ANSI text, for example Unicode)",
                   kUndone},
                  {},
                  {"因为 --strict 而拒绝：文件里没有 LF 换行（只有 CR）：整个文件被当作一行",
                   "因为 --strict 而拒绝：第 3 个字节是空字节：从那里到文件末尾的 4 个字节没有"
                   "分割（这个文件可能不是 ANSI 文本，例如 Unicode 文本）",
                   kUndoneZh},
                  false,
                  0,
                  0,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });
// NOLINTEND(bugprone-suspicious-missing-comma)

SplitResult CommandFailed(Reason reason, std::int64_t handed) {
  // path is the piece whose command failed, and pieces_handed counts the pieces before it. The
  // words list them as 实时库存1.txt … 实时库存N.txt, a single name when N is 1, and "no piece went to the
  // command before" when N is 0.
  SplitResult result = Ended(Ending::kCommandFailed, std::move(reason));
  result.path = "/out/p3.txt";
  result.pieces_handed = handed;
  return result;
}

// Adds a handed count to any ending; the Cancelled filter case uses it to expect the "stopped: 4
// pieces before" line after "interrupted".
SplitResult Handed(SplitResult result, std::int64_t handed) {
  result.pieces_handed = handed;
  return result;
}

// With a command per piece nothing is undone: what went to the commands is told instead.
INSTANTIATE_TEST_SUITE_P(
    Filter, WordsTest,
    ::testing::Values(
        WordsCase{"Done",
                  Done(3),
                  0,
                  {"3 pieces of up to 1000 lines handed to the command (实时库存1.txt … "
                   "实时库存3.txt)"},
                  {},
                  {"已把 3 个文件交给命令，每个最多 1000 行（实时库存1.txt … 实时库存3.txt）"},
                  {},
                  true},
        WordsCase{"Exited",
                  CommandFailed({Reason::Kind::kCommandExited, 3, {}}, 2),
                  0,
                  {},
                  {"the command for '/out/p3.txt' failed: it exited with status 3",
                   "stopped: 2 pieces before went to the command (实时库存1.txt … 实时库存2.txt); "
                   "what it did there is not undone"},
                  {},
                  {"处理 '/out/p3.txt' 的命令失败：它以退出状态 3 结束",
                   "已停止：之前的 2 个文件已交给命令（实时库存1.txt … 实时库存2.txt）；命令对它们"
                   "所做的不会撤销"},
                  true},
#ifndef _WIN32
        WordsCase{"Killed",
                  CommandFailed({Reason::Kind::kCommandKilled, 9, {}}, 1),
                  0,
                  {},
                  {"the command for '/out/p3.txt' failed: it was killed by signal 9 (Killed)",
                   "stopped: 1 piece before went to the command (实时库存1.txt); what it did "
                   "there is not undone"},
                  {},
                  {"处理 '/out/p3.txt' 的命令失败：它被信号 9 (Killed) 终止",
                   "已停止：之前的 1 个文件已交给命令（实时库存1.txt）；命令对它们所做的不会撤销"},
                  true},
#endif
        WordsCase{"NotRun",
                  CommandFailed({Reason::Kind::kNoMemory, 0, {}}, 0),
                  0,
                  {},
                  {"cannot hand '/out/p3.txt' to the command: not enough memory",
                   "stopped: no piece went to the command before"},
                  {},
                  {"无法把 '/out/p3.txt' 交给命令：内存不足", "已停止：之前没有文件交给命令"},
                  true},
        WordsCase{"Cancelled",
                  Handed(Ended(Ending::kCancelled), 4),
                  0,
                  {},
                  {"interrupted",
                   "stopped: 4 pieces before went to the command (实时库存1.txt … 实时库存4.txt); "
                   "what it did there is not undone"},
                  {},
                  {"已中断",
                   "已停止：之前的 4 个文件已交给命令（实时库存1.txt … 实时库存4.txt）；命令对它们"
                   "所做的不会撤销"},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard output gone under --verbose cancels the split: that is said instead of "interrupted".
TEST(DescribeSplit, StandardOutputGoneIsSaidInsteadOfInterrupted) {
  // Only the folder is set, because these error lines quote neither the input nor the piece size.
  SplitContext context;
  context.folder = "/out";
  // Passed as DescribeSplit's fourth argument, it gives the reason standard output failed. The
  // "interrupted" line is replaced by the standard-output line, and the undone line still follows.
  const Reason gone{Reason::Kind::kNoMemory, 0, {}};
  EXPECT_EQ(DescribeSplit(Language::kEnglish, Ended(Ending::kCancelled), context, &gone).err,
            (std::vector<std::string>{"cannot write to standard output: not enough memory",
                                      Shown(kUndone)}));
  EXPECT_EQ(DescribeSplit(Language::kChinese, Ended(Ending::kCancelled), context, &gone).err,
            (std::vector<std::string>{Shown("无法写入标准输出：内存不足"), Shown(kUndoneZh)}));
}

// The reasons of our own; the system's come from the system (below, through the program).
TEST(ReasonWords, EveryKindOfOurOwnInBothLanguages) {
  // Kinds that name a file take it from the reason's third field, here p1.txt; the kinds that
  // don't name one get an empty value.
  const NativePath piece("p1.txt");
  const struct {
    Reason reason;
    const char* english;
    const char* chinese;
  } cases[] = {
      {{Reason::Kind::kNotRegularFile, 0, {}}, "Not a regular file", "不是普通文件"},
      {{Reason::Kind::kSymbolicLink, 0, {}},
       "Is a symbolic link, not written through",
       "是符号链接，不会经由它写入"},
      {{Reason::Kind::kReadOnly, 0, {}}, "Read-only file", "只读文件"},
      {{Reason::Kind::kInputChanged, 0, {}},
       "the file changed while it was being read",
       "文件在读取过程中被改动"},
      {{Reason::Kind::kNoMemory, 0, {}}, "not enough memory", "内存不足"},
      {{Reason::Kind::kEarlierRecord, 0, {}},
       "a record of an earlier split is still there",
       "以前一次分割的记录还在"},
      {{Reason::Kind::kNoNameToKeep, 0, piece},
       "no free name to keep the original p1.txt under",
       "没有空闲的名字来另存原来的 p1.txt"},
      {{Reason::Kind::kCannotRecord, 0, piece},
       "cannot record the split in 'p1.txt'",
       "无法在 'p1.txt' 里记录这次分割"},
      {{Reason::Kind::kCannotFlush, 0, {}},
       "cannot flush the pieces to the disk",
       "无法把分割的文件写到磁盘上"},
      {{Reason::Kind::kCannotReplace, 0, piece}, "cannot replace 'p1.txt'", "无法替换 'p1.txt'"},
      {{Reason::Kind::kCannotRemoveRecord, 0, piece},
       "the record 'p1.txt' cannot be removed",
       "无法删除记录 'p1.txt'"},
      {{Reason::Kind::kCannotReadBack, 0, piece},
       "its first line could not be read back from 'p1.txt'",
       "无法从 'p1.txt' 读回它的第一行"},
      {{Reason::Kind::kLineLost, 0, {}},
       "its first line was lost with the piece before it",
       "它的第一行随前一个文件一起丢失了"},
      {{Reason::Kind::kUnknown, 0, {}}, "the pieces could not be written", "分割的文件无法写入"},
  };
  // Each kind is checked in both languages. The second field is zero throughout, so no system
  // words are appended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(ReasonWords(Language::kEnglish, c.reason), Shown(c.english));
    EXPECT_EQ(ReasonWords(Language::kChinese, c.reason), Shown(c.chinese));
  }
  // A step the system refused: its words, then the system's.
  const Reason replace{Reason::Kind::kCannotReplace, 5, piece};
  // rfind with position 0 returns 0 only when the string starts with the given prefix. The
  // system's text after the prefix is not compared.
  EXPECT_EQ(ReasonWords(Language::kEnglish, replace).rfind("cannot replace 'p1.txt': ", 0), 0u);
  EXPECT_EQ(ReasonWords(Language::kChinese, replace).rfind(Shown("无法替换 'p1.txt'："), 0), 0u);
}

// Pieces are named p, then a two-digit number starting at 95, then .csv. Two digits only reach 99,
// so there are five names: p95.csv … p99.csv, which the too-many-pieces error quotes.
SplitContext PaddedContext(bool quiet) {
  SplitContext context;
  context.input = "'in.txt'";
  context.folder = "/out";
  context.quoted_folder = "'/out'";
  context.lines_per_piece = 10;
  // native() converts to the platform's string type, which the naming fields hold.
  context.naming.stem = NativePath("p").native();
  context.naming.digits = 2;
  context.naming.start = 95;
  context.naming.extension = NativePath(".csv").native();
  context.quiet = quiet;
  return context;
}

// The names in the words are the padded ones, and running out of them says what -a allows.
TEST(SplitWords, NamePaddedPiecesAndTheirLimit) {
  const SplitContext context = PaddedContext(false);
  // Done(2) starts at 95, so the range shows p95.csv … p96.csv. The ellipsis goes through Shown
  // alone because it is the only non-ASCII part of the line.
  SplitLines done = DescribeSplit(Language::kEnglish, Done(2), context);
  EXPECT_EQ(done.summary,
            std::vector<std::string>{"2 pieces of up to 10 lines written to /out (p95.csv " +
                                     Shown("…") + " p96.csv)"});
  for (Language language : {Language::kEnglish, Language::kChinese}) {
    // Running out of numbers is a failure. Nothing goes to the summary, and the undone line
    // follows the hint about -a.
    SplitLines refused = DescribeSplit(language, Ended(Ending::kTooManyPieces), context);
    EXPECT_EQ(refused.summary, std::vector<std::string>{});
    EXPECT_EQ(
        refused.err,
        (std::vector<std::string>{
            Shown(language == Language::kEnglish
                      ? "more pieces are needed than 2 digits can number (p95.csv … "
                        "p99.csv): give -a a larger number"
                      : "需要的文件数超过了 2 位数字能编号的范围（p95.csv … p99.csv）：请给 -a "
                        "更大的数"),
            Shown(language == Language::kEnglish ? kUndone : kUndoneZh)}));
  }
}

// --quiet keeps the errors, and where an original was kept (the user's bytes are there), and
// drops the rest.
TEST(SplitWords, QuietKeepsOnlyErrorsAndKeptOriginals) {
  // A success carrying an undone recovery, a note and a kept original. Under --quiet only the
  // kept-original line survives; without it, the three error lines are the recovery, the kept
  // original and the note, in that order.
  SplitResult done = Recovered(Done(3, {{Note::Kind::kNoCrLf, 0, 0}}), Recovered::kUndone);
  done.kept_originals.push_back({NativePath("p95.csv"), NativePath("p95.csv.bak")});
  SplitLines quiet_done = DescribeSplit(Language::kEnglish, done, PaddedContext(true));
  EXPECT_EQ(quiet_done.summary, std::vector<std::string>{});
  EXPECT_EQ(quiet_done.err,
            std::vector<std::string>{"the original p95.csv is kept as p95.csv.bak"});
  EXPECT_EQ(DescribeSplit(Language::kEnglish, done, PaddedContext(false)).err.size(), 3u)
      << "recovered, kept, note";

  // Under --quiet a failure still prints both error lines, and the summary stays empty.
  SplitLines quiet_failed =
      DescribeSplit(Language::kEnglish, Ended(Ending::kCancelled), PaddedContext(true));
  EXPECT_EQ(quiet_failed.err, (std::vector<std::string>{"interrupted", kUndone}));
}

// No line of the help is wider than 79 columns in either language (a Chinese character takes
// two), and both name every option.
TEST(HelpText, FitsAConsoleInBothLanguages) {
  for (Language language : {Language::kEnglish, Language::kChinese}) {
    // The width check runs on each language's help text in turn.
    const std::string help = HelpText(language);
    std::size_t start = 0;
    // The help is cut at each '\n'. A last line without a newline has end == npos, and substr then
    // takes the rest of the text.
    while (start < help.size()) {
      std::size_t end = help.find('\n', start);
      const std::string line = help.substr(start, end - start);
      // The line is turned back into UTF-8, so the byte counting below works even where the help
      // is held in a code page.
      const std::u8string wide_line = NativePath(line).u8string();
      std::size_t columns = 0;
      // Width is counted from UTF-8 lead bytes. A lead byte of 0xE0 or above counts two columns;
      // ASCII and two-byte leads (0xC0–0xDF) count one; continuation bytes (0x80–0xBF) count none.
      // For example "示例：" is nine bytes with three leads of 0xE0 or above, so it counts six
      // columns.
      for (std::size_t i = 0; i < wide_line.size(); ++i) {
        const auto c = static_cast<unsigned char>(wide_line[i]);
        if (c >= 0xE0) {
          columns += 2;  // the three-byte characters here are all wide (CJK, full-width marks)
        } else if (c < 0x80 || c >= 0xC0) {
          ++columns;
        }
      }
      EXPECT_LE(columns, 79u) << line;
      // Moving past the newline avoids finding the same line again. A final npos ends the loop.
      start = end == std::string::npos ? help.size() : end + 1;
    }
    // Each option is searched for as a plain substring. "--header[=H]" therefore needs the
    // optional-argument form spelt exactly so.
    for (const char* option : {"--lines=", "--max-bytes=", "--output-dir=", "--header[=H]",
                               "--encoding=", "--stem=", "--verbose", "--help", "--version",
                               "--suffix-length=", "--start=", "--extension=", "--quiet",
                               "--filter=", "--eol=", "--keep-line-ends", "--chunks=", "--strict"})
      EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// The help ends with three examples (a header in every piece, a command per piece, a size limit)
// and then every exit status the program uses, in both languages.
TEST(HelpText, EndsWithExamplesAndEveryExitStatus) {
  for (Language language : {Language::kEnglish, Language::kChinese}) {
    const bool english = language == Language::kEnglish;
    SCOPED_TRACE(english ? "English" : "Chinese");
    const std::string help = HelpText(language);
    // The headings are searched with the newlines around them, so a mention of the word inside
    // running text does not match.
    const std::size_t examples = help.find(english ? "\nExamples:\n" : Shown("\n示例：\n"));
    const std::size_t statuses = help.find(english ? "\nExit status:\n" : Shown("\n退出状态：\n"));
    ASSERT_NE(examples, std::string::npos) << help;
    ASSERT_NE(statuses, std::string::npos) << help;
    // The examples must come first, because the text between the two headings is cut out below.
    ASSERT_LT(examples, statuses);

    // shown runs from the newline before the examples heading up to the newline before the status
    // heading.
    const std::string shown = help.substr(examples, statuses - examples);
    std::vector<std::string> commands;
    // Each example line begins "\n  vevidav-split ". at + 3 skips the newline and the two-space
    // indent, and the length runs to the next newline. For example, at = 10 with the next newline
    // at 60 gives substr(13, 47). Searching again from at + 1 moves past this match.
    for (std::size_t at = shown.find("\n  vevidav-split "); at != std::string::npos;
         at = shown.find("\n  vevidav-split ", at + 1))
      commands.push_back(shown.substr(at + 3, shown.find('\n', at + 1) - at - 3));
    // Exactly three examples, checked in order: a header in every piece, a command per piece, then
    // one that uses -C.
    ASSERT_EQ(commands.size(), 3u) << shown;
    EXPECT_NE(commands[0].find("--header"), std::string::npos) << commands[0];
    EXPECT_NE(commands[1].find("--filter="), std::string::npos) << commands[1];
    EXPECT_NE(commands[2].find("-C "), std::string::npos) << commands[2];

    // The last section: its statuses, each on a line of its own, and nothing after them.
    const std::string last = help.substr(statuses + 1);
    // The status section holds no blank line, so no further paragraph can follow the statuses.
    EXPECT_EQ(last.find("\n\n"), std::string::npos) << last;
    // Each status is sought as its own indented line with the padding that follows it. The longer
    // 130 takes two spaces where the one-digit statuses take four.
    for (const char* status : {"\n  0    ", "\n  1    ", "\n  2    ", "\n  130  "})
      EXPECT_NE(last.find(status), std::string::npos) << status;
  }
}

// As GNU tools print it: help2man takes the name and version from the first line and the
// copyright section from the rest; in Chinese only the licence and warranty lines are translated.
TEST(VersionText, NameVersionCopyrightLicenceAndNoWarrantyInBothLanguages) {
  // Compared whole. The English text is pure ASCII and is compared without going through Shown.
  EXPECT_EQ(VersionText(Language::kEnglish),
            "vevidav-split 2.0.0.4\n"
            "Copyright (C) 2026 the Vevidav authors.\n"
            "License MIT: the MIT License <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(VersionText(Language::kChinese),
            "vevidav-split 2.0.0.4\n"
            "Copyright (C) 2026 the Vevidav authors.\n" +
                Shown("许可证 MIT：MIT 许可证 <https://opensource.org/licenses/MIT>。\n"
                      "本软件是自由软件：您可以自由修改和重新发布它。\n"
                      "在法律允许的范围内没有任何担保。\n"));
}

}  // namespace
}  // namespace vevidav::cli
