/*
 * Tests how a split is reported and carried out. DescribeSplit turns a SplitResult into message
 * text and a style, and ReasonWords and DescribeRecovery word single reasons and the recovery of
 * an earlier split; these cases build results by hand and compare against texts assembled from the
 * constants below. SplitIntoDirectory and SplitCommand run real splits in temporary folders, and a
 * MessageRecorder in the fixture collects every message they show. Expected texts join their parts
 * with "\r\n"; style 0 is a plain message and 48 one with an icon. Two child processes, started
 * from this test binary, check the fatal zero count and that pieces are written beside the
 * executable.
 */
#include "ui/split_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <algorithm>
#include <cerrno>

#include "engine/message.h"
#include "tests/support/support.h"
#include "ui/split_words.h"

namespace vevidav {
namespace {

using ::vevidav::testing::FolderAsBefore;
using ::vevidav::testing::FolderState;
using ::vevidav::testing::ListDir;
using ::vevidav::testing::MessageRecorder;
using ::vevidav::testing::PieceName;
using ::vevidav::testing::ReadBytes;
using ::vevidav::testing::ReadFolder;
using ::vevidav::testing::ReadPiecesAlone;
using ::vevidav::testing::Shown;
using ::vevidav::testing::ShownMessage;
using ::vevidav::testing::TempDir;
using ::vevidav::testing::WriteBytes;

namespace fs = std::filesystem;
using namespace std::string_literals;

// The whole message of a split that ends well, shown with style 0 unless a note or a kept original
// follows it.
const std::string kDone = "\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9";  // 分割完成
// Only the start of the message: the input's path, "\r\n", the reason and kNothingChanged follow
// it.
const std::string kCannotRead =
    "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xA3\xBA";  // 无法读取文件：
// 分割未完成，以下文件未能写入：
const std::string kNotWritten =
    "\xB7\xD6\xB8\xEE\xCE\xB4\xCD\xEA\xB3\xC9\xA3\xAC\xD2\xD4\xCF\xC2\xCE\xC4\xBC\xFE\xCE\xB4\xC4"
    "\xDC\xD0\xB4\xC8\xEB\xA3\xBA";
// 请先选择txt文件或拖拽txt
const std::string kChooseFirst =
    "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1txt\xCE\xC4\xBC\xFE\xBB\xF2\xCD\xCF\xD7\xA7txt";
// Searched for, not compared: the runtime error around it carries other text.
const std::string kRemainderByZero =
    "\xB2\xBB\xC4\xDC\xC7\xF3\xD3\xE0\xCA\xFD\xD3\xDA\xC1\xE3";  // 不能求余数于零

// 文件在分割过程中被改动：
const std::string kInputChanged =
    "\xCE\xC4\xBC\xFE\xD4\xDA\xB7\xD6\xB8\xEE\xB9\xFD\xB3\xCC\xD6\xD0\xB1\xBB\xB8\xC4\xB6\xAF"
    "\xA3\xBA";
// 另一个分割正在向这个文件夹写入，请等它完成后再试：
const std::string kFolderBusy =
    "\xC1\xED\xD2\xBB\xB8\xF6\xB7\xD6\xB8\xEE\xD5\xFD\xD4\xDA\xCF\xF2\xD5\xE2\xB8\xF6\xCE\xC4"
    "\xBC\xFE\xBC\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xC7\xEB\xB5\xC8\xCB\xFC\xCD\xEA\xB3\xC9\xBA\xF3"
    "\xD4\xD9\xCA\xD4\xA3\xBA";
// 分割未完成：
const std::string kIncomplete = "\xB7\xD6\xB8\xEE\xCE\xB4\xCD\xEA\xB3\xC9\xA3\xBA";
// 文件名太长，分割没有进行：
const std::string kNameTooLong =
    "\xCE\xC4\xBC\xFE\xC3\xFB\xCC\xAB\xB3\xA4\xA3\xAC\xB7\xD6\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8"
    "\xD0\xD0\xA3\xBA";
// 上次被中断的分割已经撤销，文件夹恢复了原样。
const std::string kUndoneEarlier =
    "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xD2\xD1\xBE\xAD\xB3\xB7"
    "\xCF\xFA\xA3\xAC\xCE\xC4\xBC\xFE\xBC\xD0\xBB\xD6\xB8\xB4\xC1\xCB\xD4\xAD\xD1\xF9\xA1\xA3";
// 上次被中断的分割已经完成。
const std::string kFinishedEarlier =
    "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xD2\xD1\xBE\xAD\xCD\xEA"
    "\xB3\xC9\xA1\xA3";
// 上次被中断的分割无法完成，这次分割没有进行：
const std::string kRecoveryFailed =
    "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xCE\xDE\xB7\xA8\xCD\xEA"
    "\xB3\xC9\xA3\xAC\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xBA";
// 无法锁定这个文件夹，分割没有进行：
const std::string kFolderUnlockable =
    "\xCE\xDE\xB7\xA8\xCB\xF8\xB6\xA8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xB7\xD6"
    "\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xBA";
// 这个名字是 Windows 的设备名，分割没有进行：
const std::string kDeviceName =
    "\xD5\xE2\xB8\xF6\xC3\xFB\xD7\xD6\xCA\xC7 Windows \xB5\xC4\xC9\xE8\xB1\xB8\xC3\xFB\xA3\xAC"
    "\xB7\xD6\xB8\xEE\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xBA";
// 表头超过 65536 个字节，分割没有进行（这个文件的换行可能不是 CR LF）
const std::string kHeaderTooLong =
    "\xB1\xED\xCD\xB7\xB3\xAC\xB9\xFD 65536 \xB8\xF6\xD7\xD6\xBD\xDA\xA3\xAC\xB7\xD6\xB8\xEE"
    "\xC3\xBB\xD3\xD0\xBD\xF8\xD0\xD0\xA3\xA8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xBB\xBB"
    "\xD0\xD0\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7 CR LF\xA3\xA9";
// The message of a cancelled split, which is always followed by kNothingChanged.
const std::string kCancelled = "\xB7\xD6\xB8\xEE\xB1\xBB\xD6\xD0\xB6\xCF";  // 分割被中断
// 分割的文件没能全部放好，下次分割或打开本程序时会完成：
const std::string kCommitStopped =
    "\xB7\xD6\xB8\xEE\xB5\xC4\xCE\xC4\xBC\xFE\xC3\xBB\xC4\xDC\xC8\xAB\xB2\xBF\xB7\xC5\xBA\xC3"
    "\xA3\xAC\xCF\xC2\xB4\xCE\xB7\xD6\xB8\xEE\xBB\xF2\xB4\xF2\xBF\xAA\xB1\xBE\xB3\xCC\xD0\xF2"
    "\xCA\xB1\xBB\xE1\xCD\xEA\xB3\xC9\xA3\xBA";
// 文件夹里还有以前一次分割的记录
const std::string kEarlierRecordWords =
    "\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xBB\xB9\xD3\xD0\xD2\xD4\xC7\xB0\xD2\xBB\xB4\xCE\xB7\xD6"
    "\xB8\xEE\xB5\xC4\xBC\xC7\xC2\xBC";
// 无法替换
const std::string kCannotReplaceWords = "\xCE\xDE\xB7\xA8\xCC\xE6\xBB\xBB ";
// 分割的文件无法写入
const std::string kWritesFailedWords =
    "\xB7\xD6\xB8\xEE\xB5\xC4\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB";
// Every message of a split that was taken back ends so: "\r\n" 文件夹里没有任何改动。
const std::string kNothingChanged =
    "\r\n\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xC3\xBB\xD3\xD0\xC8\xCE\xBA\xCE\xB8\xC4\xB6\xAF\xA1\xA3";
// Lets a piece's file name be spelled by hand, as in the stale piece kPiece + "3.txt".
const std::string kPiece = "\xCA\xB5\xCA\xB1\xBF\xE2\xB4\xE6";  // 实时库存
// 原来的 实时库存1.txt 已另存为 实时库存1.txt.bak
const std::string kKeptFirst = "\xD4\xAD\xC0\xB4\xB5\xC4 " + PieceName(1) +
                               " \xD2\xD1\xC1\xED\xB4\xE6\xCE\xAA " + PieceName(1) + ".bak";
// The notes as the issue gives them, a–b and p, r, k filled in.
std::string StaleNote(const std::string& names) {
  // 注意：文件夹里还有以前留下的 …，不属于这次分割，导入前请删除。
  return "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xBC\xD0\xC0\xEF\xBB\xB9\xD3\xD0\xD2\xD4\xC7"
         "\xB0\xC1\xF4\xCF\xC2\xB5\xC4 " +
         names +
         "\xA3\xAC\xB2\xBB\xCA\xF4\xD3\xDA\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE\xA3\xAC\xB5\xBC\xC8\xEB"
         "\xC7\xB0\xC7\xEB\xC9\xBE\xB3\xFD\xA1\xA3";
}
// Joins the first and last name of a range of stale pieces; a range of one piece, such as 4 to 4,
// names that piece alone without it.
const std::string kTo = " \xB5\xBD ";  // 到
// p is the zero byte's one-based position, and r counts the bytes from it to the end, the zero
// byte included. For example, "\0a\r\n" gives p = 1 and r = 4, and "a\r\nb\0cd" gives p = 5 and r
// = 3.
std::string ZeroNote(const std::string& p, const std::string& r) {
  // 注意：文件的第 p 个字节是空字节，从那里到文件末尾的 r 个字节没有分割（这个文件可能不是 ANSI
  // 文本，例如 Unicode 文本）。
  return "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA " + p +
         " \xB8\xF6\xD7\xD6\xBD\xDA\xCA\xC7\xBF\xD5\xD7\xD6\xBD\xDA\xA3\xAC\xB4\xD3\xC4\xC7\xC0\xEF"
         "\xB5\xBD\xCE\xC4\xBC\xFE\xC4\xA9\xCE\xB2\xB5\xC4 " +
         r +
         " \xB8\xF6\xD7\xD6\xBD\xDA\xC3\xBB\xD3\xD0\xB7\xD6\xB8\xEE\xA3\xA8\xD5\xE2\xB8\xF6\xCE\xC4"
         "\xBC\xFE\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7 ANSI \xCE\xC4\xB1\xBE\xA3\xAC\xC0\xFD\xC8\xE7 "
         "Unicode \xCE\xC4\xB1\xBE\xA3\xA9\xA1\xA3";
}
// The kZeroByteRestUnread note gives only the position, because nothing after the zero byte was
// read and no remaining length is known.
std::string ZeroRestUnreadNote(const std::string& p) {
  // 注意：文件的第 p 个字节是空字节，后面的内容没有读取，也没有分割（这个文件可能不是 ANSI 文本，
  // 例如 Unicode 文本）。
  return "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA " + p +
         " \xB8\xF6\xD7\xD6\xBD\xDA\xCA\xC7\xBF\xD5\xD7\xD6\xBD\xDA\xA3\xAC\xBA\xF3\xC3\xE6\xB5\xC4"
         "\xC4\xDA\xC8\xDD\xC3\xBB\xD3\xD0\xB6\xC1\xC8\xA1\xA3\xAC\xD2\xB2\xC3\xBB\xD3\xD0\xB7\xD6"
         "\xB8\xEE\xA3\xA8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7 ANSI "
         "\xCE\xC4\xB1\xBE\xA3\xAC\xC0\xFD\xC8\xE7 Unicode \xCE\xC4\xB1\xBE\xA3\xA9\xA1\xA3";
}
// 注意：文件里没有 CR LF 换行（只有 LF 或 CR），整个文件被当作一行。
const std::string kNoCrLfNote =
    "\xD7\xA2\xD2\xE2\xA3\xBA\xCE\xC4\xBC\xFE\xC0\xEF\xC3\xBB\xD3\xD0 CR LF \xBB\xBB\xD0\xD0\xA3"
    "\xA8\xD6\xBB\xD3\xD0 LF \xBB\xF2 CR\xA3\xA9\xA3\xAC\xD5\xFB\xB8\xF6\xCE\xC4\xBC\xFE\xB1\xBB"
    "\xB5\xB1\xD7\xF7\xD2\xBB\xD0\xD0\xA1\xA3";
// k is the number of CR LF pairs that were not taken as line breaks.
std::string RejectedNote(const std::string& k) {
  // 注意：有 k 处 CR LF 紧跟在单个高位字节后面，没有当作换行，这些行与下一行合在了一起（文件可能
  // 是 UTF-8 编码）。
  return "\xD7\xA2\xD2\xE2\xA3\xBA\xD3\xD0 " + k +
         " \xB4\xA6 CR LF \xBD\xF4\xB8\xFA\xD4\xDA\xB5\xA5\xB8\xF6\xB8\xDF\xCE\xBB\xD7\xD6\xBD\xDA"
         "\xBA\xF3\xC3\xE6\xA3\xAC\xC3\xBB\xD3\xD0\xB5\xB1\xD7\xF7\xBB\xBB\xD0\xD0\xA3\xAC\xD5\xE2"
         "\xD0\xA9\xD0\xD0\xD3\xEB\xCF\xC2\xD2\xBB\xD0\xD0\xBA\xCF\xD4\xDA\xC1\xCB\xD2\xBB\xC6\xF0"
         "\xA3\xA8\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xCA\xC7 UTF-8 \xB1\xE0\xC2\xEB\xA3\xA9\xA1\xA3";
}

// Follows the ten listed failures when more pieces failed; n is the total as text, so
// PiecesFailed(11) ends with InAll("11").
std::string InAll(const char* n) {
  return "\xA1\xAD\xA1\xAD\xB9\xB2 "s + n + " \xB8\xF6\xCE\xC4\xBC\xFE";  // ……共 N 个文件
}

// The words for a read-only piece, as every failure listed by Listed shows them.
const std::string kReadOnlyWords = "\xCA\xC7\xD6\xBB\xB6\xC1\xCE\xC4\xBC\xFE";  // 是只读文件
// The words for Reason::Kind::kNoMemory, used by several endings below.
const std::string kNoMemoryWords = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3";          // 内存不足
// Separates a failed piece's path from its reason, and a reason from the system's reason.
const std::string kColon = "\xA3\xBA";                                          // ：

// The paths in the failure list; here plain names, so the text is the same on every system.
SplitResult PiecesFailed(std::int64_t failed) {
  // Builds the result of a split in which `failed` pieces could not be written. The total is kept
  // in pieces_failed, but first_failures holds at most ten entries, named f1 to f10.
  SplitResult result;
  result.End(Ending::kPiecesFailed);
  result.pieces_failed = failed;
  // The bound of ten matches the Listed(10) that the cases expect for 11 and 12345 failures.
  for (std::int64_t k = 1; k <= failed && k <= 10; ++k) {
    // Appended, not "f" + ...: that trips a false -Wrestrict in GCC 12 at -O3.
    std::string name = "f";
    name += std::to_string(k);
    // A Reason is built as kind, system code and path. A code of 0 adds no system reason after a
    // colon, so each entry reads only as read-only.
    result.first_failures.push_back({NativePath(name), {Reason::Kind::kReadOnly, 0, {}}});
  }
  return result;
}

// The failure lines PiecesFailed(count) should produce: each failure on its own line, written as
// "\r\nf<k>" followed by the colon and the read-only words.
std::string Listed(int count) {
  std::string lines;
  for (int k = 1; k <= count; ++k) {
    lines += "\r\nf";
    lines += std::to_string(k);
    lines += kColon;
    lines += kReadOnlyWords;
  }
  return lines;
}

// One DescribeSplit case. The name labels the test, and report is the expected text and style.
struct DescribeCase {
  const char* name;
  SplitResult result;
  ShownMessage report;
};

// Makes gtest print a failing case by its name instead of by the bytes of its result.
void PrintTo(const DescribeCase& c, std::ostream* out) { *out << c.name; }

class DescribeSplitTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeSplitTest, SaysWhatHappened) {
  // The input path appears in cannot-read and input-changed messages, and the folder "out" in
  // folder-busy and unlockable messages.
  SplitReport report = DescribeSplit("C:\\in.txt", NativePath("out"), GetParam().result);
  // Text and style are compared together, so a wrong icon fails a case as surely as a wrong word.
  EXPECT_EQ((ShownMessage{std::string(report.message.view()), report.style}), GetParam().report);
}

// The first cause ends the split: a later one is not told.
SplitResult InputFailed(const SplitResult& result) {
  // Ends first with an unreadable input for lack of memory, then tries to end again with the given
  // result's ending.
  SplitResult failed;
  failed.End(Ending::kInputUnreadable, {Reason::Kind::kNoMemory, 0, {}});
  // This second End must not replace the first, which is what InputFailureComesFirst checks. The
  // failed pieces of the given result are not carried over either.
  failed.End(result.ending, result.reason);
  return failed;
}

// Only an ending, with no reason: the expected text is kFolderBusy followed by the folder, and
// nothing is added after it.
SplitResult FolderBusy() {
  SplitResult result;
  result.End(Ending::kFolderBusy);
  return result;
}

// A general failure whose reason kind is shown after kIncomplete.
SplitResult Failed(Reason::Kind why) {
  SplitResult result;
  result.End(Ending::kFailed, {why, 0, {}});
  return result;
}

SplitResult NameTooLong() {
  SplitResult result;
  result.End(Ending::kNameTooLong);
  // The message ends with this path, so "long" appears in the expected text.
  result.path = NativePath("long");
  return result;
}

// Builds any other ending. The reason defaults to empty, and path is the name that endings such as
// kDeviceName append to their message.
SplitResult Ended(Ending ending, Reason reason = {}, NativePath path = {}) {
  SplitResult result;
  result.End(ending, std::move(reason));
  result.path = std::move(path);
  return result;
}

SplitResult EarlierFinished(SplitResult result) {
  // An earlier split found finished; its sentence goes before this split's message, on its own
  // line.
  result.recovered = Recovered::kFinished;
  return result;
}

SplitResult EarlierUndone(SplitResult result) {
  // An earlier split found undone; like a finished one, it is said first.
  result.recovered = Recovered::kUndone;
  return result;
}

SplitResult InputChanged(SplitResult result) {
  // Applied to a fresh result, this becomes the first ending, so it is the one that is told.
  result.End(Ending::kInputChanged, {Reason::Kind::kInputChanged, 0, {}});
  return result;
}

SplitResult KeptFirst(SplitResult result) {
  // Records piece 1 of "out" as kept under the same path plus ".bak", the pair that kKeptFirst
  // words.
  NativePath piece = PiecePath(NativePath("out"), 1);
  NativePath kept = piece;
  kept += ".bak";
  result.kept_originals.push_back({piece, kept});
  return result;
}

SplitResult EarlierFinishedKeepingTheFirst(SplitResult result) {
  result.recovered = Recovered::kFinished;
  // Copies the pair that KeptFirst builds into recovered_kept, so the kept original belongs to the
  // earlier split, not to kept_originals.
  result.recovered_kept = KeptFirst(SplitResult()).kept_originals;
  return result;
}

SplitResult WithNotes(SplitResult result, std::vector<Note> notes) {
  // Notes are replaced as given, and their order is the order the message must show them in.
  result.notes = std::move(notes);
  return result;
}

// The layout these cases expect. The ending's message comes first, and a split taken back ends it
// with kNothingChanged. Notes follow after a blank line ("\r\n\r\n"), joined by single line
// breaks. Any note that is told raises the style from 0 to 48, as EveryNoteInOrder and
// OneStalePiece show, while a kept original alone leaves it at 0. The lambda names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeSplitTest,
    ::testing::Values(
        DescribeCase{"Done", SplitResult(), {kDone, 0}},
        DescribeCase{"InputFailed",
                     InputFailed(SplitResult()),
                     {kCannotRead + "C:\\in.txt\r\n" + kNoMemoryWords + kNothingChanged, 48}},
        DescribeCase{"InputFailureComesFirst",
                     InputFailed(PiecesFailed(3)),
                     {kCannotRead + "C:\\in.txt\r\n" + kNoMemoryWords + kNothingChanged, 48}},
        DescribeCase{"OnePiece", PiecesFailed(1), {kNotWritten + Listed(1) + kNothingChanged, 48}},
        DescribeCase{
            "TenPieces", PiecesFailed(10), {kNotWritten + Listed(10) + kNothingChanged, 48}},
        DescribeCase{"ElevenPieces",
                     PiecesFailed(11),
                     {kNotWritten + Listed(10) + "\r\n" + InAll("11") + kNothingChanged, 48}},
        DescribeCase{"ManyPieces",
                     PiecesFailed(12345),
                     {kNotWritten + Listed(10) + "\r\n" + InAll("12345") + kNothingChanged, 48}},
        DescribeCase{"SplitFailed",
                     Failed(Reason::Kind::kNoMemory),
                     {kIncomplete + kNoMemoryWords + kNothingChanged, 48}},
        // Refused before anything was begun: nothing to take back, nothing said of it.
        DescribeCase{"FolderBusy", FolderBusy(), {kFolderBusy + "out", 48}},
        DescribeCase{"NameTooLong", NameTooLong(), {kNameTooLong + "long", 48}},
        DescribeCase{"InputChanged",
                     InputChanged(SplitResult()),
                     {kInputChanged + "C:\\in.txt" + kNothingChanged, 48}},
        DescribeCase{
            "KeptOriginalFollowsDone", KeptFirst(SplitResult()), {kDone + "\r\n" + kKeptFirst, 0}},
        // What was found of an earlier split happened first, and is said first.
        DescribeCase{
            "EarlierSplitUndoneBeforeAChangedInput",
            EarlierUndone(InputChanged(SplitResult())),
            {kUndoneEarlier + "\r\n" + kInputChanged + "C:\\in.txt" + kNothingChanged, 48}},
        DescribeCase{
            "EveryNoteInOrder",
            WithNotes(SplitResult(), {{Note::Kind::kStalePieces, 82, 1213},
                                      {Note::Kind::kZeroByte, 14, 35632},
                                      {Note::Kind::kNoCrLf},
                                      {Note::Kind::kRejectedCrLf, 3}}),
            {kDone + "\r\n\r\n" + StaleNote(PieceName(82) + kTo + PieceName(1213)) + "\r\n" +
                 ZeroNote("14", "35632") + "\r\n" + kNoCrLfNote + "\r\n" + RejectedNote("3"),
             48}},
        DescribeCase{"OneStalePiece",
                     WithNotes(SplitResult(), {{Note::Kind::kStalePieces, 4, 4}}),
                     {kDone + "\r\n\r\n" + StaleNote(PieceName(4)), 48}},
        // Every other ending, each with the reason it carries.
        DescribeCase{"RecoveryFailed",
                     Ended(Ending::kRecoveryFailed, {Reason::Kind::kEarlierRecord, 0, {}}),
                     {kRecoveryFailed + kEarlierRecordWords, 48}},
        DescribeCase{"FolderUnlockable",
                     Ended(Ending::kFolderUnlockable, {Reason::Kind::kNoMemory, 0, {}}),
                     {kFolderUnlockable + "out\r\n" + kNoMemoryWords, 48}},
        DescribeCase{"DeviceName",
                     Ended(Ending::kDeviceName, {}, NativePath("CON1.txt")),
                     {kDeviceName + "CON1.txt", 48}},
        DescribeCase{"HeaderTooLong", Ended(Ending::kHeaderTooLong), {kHeaderTooLong, 48}},
        DescribeCase{"Cancelled", Ended(Ending::kCancelled), {kCancelled + kNothingChanged, 48}},
        // Recorded but not carried out: the folder is not "as before", so that is not said.
        DescribeCase{"CommitStopped",
                     Ended(Ending::kCommitStopped, {Reason::Kind::kCannotReplace, 0, "p1.txt"}),
                     {kCommitStopped + kCannotReplaceWords + "p1.txt", 48}},
        DescribeCase{"EarlierSplitFinishedBeforeThisOne",
                     EarlierFinished(SplitResult()),
                     {kFinishedEarlier + "\r\n" + kDone, 0}},
        // The original that earlier split kept is named with it, whatever this split does.
        DescribeCase{"EarlierSplitKeptAnOriginal",
                     EarlierFinishedKeepingTheFirst(Ended(Ending::kHeaderTooLong)),
                     {kFinishedEarlier + "\r\n" + kKeptFirst + "\r\n" + kHeaderTooLong, 48}},
        DescribeCase{"ZeroByteInAStream",
                     WithNotes(SplitResult(), {{Note::Kind::kZeroByteRestUnread, 9}}),
                     {kDone + "\r\n\r\n" + ZeroRestUnreadNote("9"), 48}},
        // The window sets no byte limit: a note of lines over one is never its, and not told.
        DescribeCase{"OversizedLinesNotTold",
                     WithNotes(SplitResult(), {{Note::Kind::kOversizedLines, 2, 5}}),
                     {kDone, 0}},
        DescribeCase{
            "NotesAfterTheFailure",
            WithNotes(PiecesFailed(1), {{Note::Kind::kRejectedCrLf, 1}}),
            {kNotWritten + Listed(1) + kNothingChanged + "\r\n\r\n" + RejectedNote("1"), 48}}),
    [](const auto& info) { return std::string(info.param.name); });

// Our own reasons, each as the window words it; a step the system refused gets the system's
// reason after a colon.
TEST(WindowReasons, EveryKindOfOurOwn) {
  // The path that reasons which name a file append to their words.
  const NativePath piece("p1.txt");
  // Each reason is paired with the exact words ReasonWords must return; kinds that carry a path
  // have it at the end.
  const struct {
    Reason reason;
    std::string words;
  } cases[] = {
      // 不是普通文件
      {{Reason::Kind::kNotRegularFile, 0, {}}, "\xB2\xBB\xCA\xC7\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE"},
      // 是符号链接，不会经由它写入
      {{Reason::Kind::kSymbolicLink, 0, {}},
       "\xCA\xC7\xB7\xFB\xBA\xC5\xC1\xB4\xBD\xD3\xA3\xAC\xB2\xBB\xBB\xE1\xBE\xAD\xD3\xC9\xCB\xFC"
       "\xD0\xB4\xC8\xEB"},
      {{Reason::Kind::kReadOnly, 0, {}}, kReadOnlyWords},
      // 文件在读取过程中被改动
      {{Reason::Kind::kInputChanged, 0, {}},
       "\xCE\xC4\xBC\xFE\xD4\xDA\xB6\xC1\xC8\xA1\xB9\xFD\xB3\xCC\xD6\xD0\xB1\xBB\xB8\xC4\xB6\xAF"},
      {{Reason::Kind::kNoMemory, 0, {}}, kNoMemoryWords},
      {{Reason::Kind::kEarlierRecord, 0, {}}, kEarlierRecordWords},
      // 没有空闲的名字来另存原来的 p1.txt
      {{Reason::Kind::kNoNameToKeep, 0, piece},
       "\xC3\xBB\xD3\xD0\xBF\xD5\xCF\xD0\xB5\xC4\xC3\xFB\xD7\xD6\xC0\xB4\xC1\xED\xB4\xE6\xD4\xAD"
       "\xC0\xB4\xB5\xC4 p1.txt"},
      // 无法在这里记录这次分割：p1.txt
      {{Reason::Kind::kCannotRecord, 0, piece},
       "\xCE\xDE\xB7\xA8\xD4\xDA\xD5\xE2\xC0\xEF\xBC\xC7\xC2\xBC\xD5\xE2\xB4\xCE\xB7\xD6\xB8\xEE"
       "\xA3\xBAp1.txt"},
      // 无法把分割的文件写到磁盘上
      {{Reason::Kind::kCannotFlush, 0, {}},
       "\xCE\xDE\xB7\xA8\xB0\xD1\xB7\xD6\xB8\xEE\xB5\xC4\xCE\xC4\xBC\xFE\xD0\xB4\xB5\xBD\xB4\xC5"
       "\xC5\xCC\xC9\xCF"},
      {{Reason::Kind::kCannotReplace, 0, piece}, kCannotReplaceWords + "p1.txt"},
      // 无法删除记录 p1.txt
      {{Reason::Kind::kCannotRemoveRecord, 0, piece},
       "\xCE\xDE\xB7\xA8\xC9\xBE\xB3\xFD\xBC\xC7\xC2\xBC p1.txt"},
      // 无法读回这个文件的第一行，它在 p1.txt
      {{Reason::Kind::kCannotReadBack, 0, piece},
       "\xCE\xDE\xB7\xA8\xB6\xC1\xBB\xD8\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA\xD2\xBB"
       "\xD0\xD0\xA3\xAC\xCB\xFC\xD4\xDA p1.txt"},
      // 这个文件的第一行随前一个文件一起丢失了
      {{Reason::Kind::kLineLost, 0, {}},
       "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xDA\xD2\xBB\xD0\xD0\xCB\xE6\xC7\xB0\xD2\xBB"
       "\xB8\xF6\xCE\xC4\xBC\xFE\xD2\xBB\xC6\xF0\xB6\xAA\xCA\xA7\xC1\xCB"},
      {{Reason::Kind::kUnknown, 0, {}}, kWritesFailedWords},
  };
  // SCOPED_TRACE reports the kind's number, so a failure says which case it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reason.kind));
    EXPECT_EQ(std::string(ReasonWords(c.reason).view()), c.words);
  }
  // A nonzero system code on one of our own reasons adds a colon and the words of SystemReason for
  // that code.
  Reason refused{Reason::Kind::kCannotReplace, 5, piece};
  EXPECT_EQ(
      std::string(ReasonWords(refused).view()),
      kCannotReplaceWords + "p1.txt" + kColon + std::string(ReasonWords(SystemReason(5)).view()));
}

// What the window says at its start of a stopped split found in its folder.
TEST(WindowReasons, RecoveryAtTheStart) {
  // A default FolderRecovery found nothing, and its report is an empty message with style 0.
  FolderRecovery none;
  FolderRecovery undone;
  undone.recovered = Recovered::kUndone;
  FolderRecovery finished;
  finished.recovered = Recovered::kFinished;
  // Starts as a copy of finished, so the two differ only in the kept original.
  FolderRecovery finished_keeping = finished;
  finished_keeping.kept = KeptFirst(SplitResult()).kept_originals;
  // A failed recovery is worded like a commit that stopped, with its reason, and it alone gets
  // style 48.
  FolderRecovery failed;
  failed.failed = true;
  failed.reason = {Reason::Kind::kCannotReplace, 0, NativePath("p1.txt")};
  const struct {
    FolderRecovery recovery;
    ShownMessage shown;
  } cases[] = {
      {none, {"", 0}},
      {undone, {kUndoneEarlier, 0}},
      {finished, {kFinishedEarlier, 0}},
      {finished_keeping, {kFinishedEarlier + "\r\n" + kKeptFirst, 0}},
      {failed, {kCommitStopped + kCannotReplaceWords + "p1.txt", 48}},
  };
  for (const auto& c : cases) {
    // Each recovery is described on its own, with no split result involved.
    const SplitReport report = DescribeRecovery(c.recovery);
    EXPECT_EQ((ShownMessage{std::string(report.message.view()), report.style}), c.shown);
  }
}

// "（错误代码 N）" after every system reason.
std::string ErrorCode(int code) {
  // The suffix that closes every system reason, carrying the code in digits.
  return "\xA3\xA8\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB " + std::to_string(code) + "\xA3\xA9";
}

// The reasons the window names most: a full disk, a file in use, no access. Where the system has
// no Chinese text (natively), ours; under Wine with a Chinese UI, the system's own, which must be
// Chinese: no English word in the box.
TEST(WindowReasons, FullDiskBusyFileAndNoAccessInChinese) {
  // Codes are named by platform: Windows error constants on Windows, errno values elsewhere.
  const struct {
    int code;
    std::string ours;
  } cases[] = {
#ifdef _WIN32
      {ERROR_DISK_FULL, "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3"},  // 磁盘空间不足
      {ERROR_SHARING_VIOLATION,
       // 文件正被另一个程序使用
       "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC1\xED\xD2\xBB\xB8\xF6\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3"},
      {ERROR_ACCESS_DENIED, "\xBE\xDC\xBE\xF8\xB7\xC3\xCE\xCA"},  // 拒绝访问
#else
      {ENOSPC, "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3"},  // 磁盘空间不足
      {EBUSY,
       // 文件正被另一个程序使用
       "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC1\xED\xD2\xBB\xB8\xF6\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3"},
      {EACCES, "\xBE\xDC\xBE\xF8\xB7\xC3\xCE\xCA"},  // 拒绝访问
      // The other kinds our words name.
      {ENOENT,
       "\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE\xBB\xF2\xCE\xC4\xBC\xFE\xBC\xD0"},  // 找不到文件或文件夹
      {ENAMETOOLONG, "\xCE\xC4\xBC\xFE\xC3\xFB\xCC\xAB\xB3\xA4"},            // 文件名太长
      {EISDIR, "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0"},  // 这是一个文件夹
      {EIO, "\xB4\xC5\xC5\xCC\xBB\xF2\xC9\xE8\xB1\xB8\xB3\xF6\xB4\xED"},  // 磁盘或设备出错
      // 管道的另一端已经关闭
      {EPIPE, "\xB9\xDC\xB5\xC0\xB5\xC4\xC1\xED\xD2\xBB\xB6\xCB\xD2\xD1\xBE\xAD\xB9\xD8\xB1\xD5"},
      {EDOM, "\xCF\xB5\xCD\xB3\xB4\xED\xCE\xF3"},  // 系统错误
#endif
  };
  // On Windows only the code suffix is checked, because the rest is the system's own text.
  // Elsewhere the whole text must be ours followed by the suffix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // SystemReason wraps a bare system code as a reason.
    const std::string words(ReasonWords(SystemReason(c.code)).view());
#ifdef _WIN32
    // Makes sure the text is long enough, so that the substr below cannot throw out_of_range.
    ASSERT_GE(words.size(), ErrorCode(c.code).size());
    EXPECT_EQ(words.substr(words.size() - ErrorCode(c.code).size()), ErrorCode(c.code));
    // The check for Latin letters applies only under a Chinese UI language, where the system's
    // text must carry no English word.
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE) {
      EXPECT_EQ(
          std::count_if(words.begin(), words.end(),
                        [](char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }),
          0)
          << words;
    }
#else
    // Elsewhere the whole text is known: our words, then the error code suffix.
    EXPECT_EQ(words, c.ours + ErrorCode(c.code));
#endif
  }
}

// A fixture that runs real splits. input_ and out_ come from InputAndOutputTest, and shown_
// collects each message that is shown.
class SplitIntoDirectoryTest : public testing::InputAndOutputTest {
 protected:
  MessageRecorder shown_;
  // Built from input_ after the base class is constructed; this is the text form the split command
  // takes as its input.
  Text input_text_ = TextFromPath(input_);
};

// kNone leaves no input, kFile writes content to it, kFolder puts a directory at its path, and
// kEmptyPath passes an empty Text instead of the path.
enum class Input { kNone, kFile, kFolder, kEmptyPath };

// The system's error codes the cases meet.
#ifdef _WIN32
constexpr int kNotFoundCode = ERROR_FILE_NOT_FOUND;
// Windows reports a folder opened as a file as access denied.
constexpr int kFolderCode = ERROR_ACCESS_DENIED;  // a folder opened as a file
#else
constexpr int kNotFoundCode = ENOENT;
// Elsewhere, opening a folder as a file gives EISDIR.
constexpr int kFolderCode = EISDIR;
#endif

struct CommandCase {
  const char* name;
  Input input;
  std::string content;
  // The count as the user typed it, before TextToInt reads it.
  const char* count;
  // The input's path, the system's reason (kNotFoundCode for a missing input, else kFolderCode)
  // and that nothing changed follow it when it is the cannot-read message.
  std::string message;
  // The expected style: 0 for a plain message, 48 for one with an icon.
  int style;
  // The expected contents of each piece, in order; empty when nothing may be written.
  std::vector<std::string> pieces;
};

// Prints a failing case by its name alone.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class SplitCommandCaseTest : public SplitIntoDirectoryTest,
                             public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SplitCommandCaseTest, ShowsOneMessageAndWritesThePieces) {
  const CommandCase& c = GetParam();
  // Only kFile writes bytes, so an empty content still creates an empty file.
  if (c.input == Input::kFile) WriteBytes(input_, c.content);
  if (c.input == Input::kFolder) fs::create_directory(input_);
  // kEmptyPath passes an empty Text in place of the path, which is how an unchosen file reaches
  // the command.
  SplitIntoDirectory(c.input == Input::kEmptyPath ? Text() : input_text_, c.count, out_);
  std::string message = c.message;
  // Only the exact kCannotRead constant is completed, with the path, the system's reason for a
  // missing input or a folder, and kNothingChanged.
  if (message == kCannotRead) {
    const int code = c.input == Input::kFolder ? kFolderCode : kNotFoundCode;
    message += std::string(input_text_.view()) + "\r\n" +
               std::string(ReasonWords(SystemReason(code)).view()) + kNothingChanged;
  }
  // Exactly one message must be shown, never more.
  EXPECT_EQ(shown_.messages(), (std::vector<ShownMessage>{{message, c.style}}));
  EXPECT_EQ(ReadPiecesAlone(out_), c.pieces);
  // No staging file may be left in the folder, whatever the case's ending.
  EXPECT_TRUE(testing::LeftInStaging(out_).empty());
}

// Worked cases. "a\r\nb\r\nc" with a count of 2 gives "a\r\nb" and "c\r\n": the last piece gains a
// CR LF. "a\nb" has no CR LF, so it becomes one piece with a note. A zero byte at the start leaves
// nothing to write. A count of -2 cuts like 2. An empty path or a missing input is reported before
// a count of 0 can matter, and "\0a" with a count of 0 ends done, with no piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandCaseTest,
    ::testing::Values(
        CommandCase{"EmptyPath", Input::kEmptyPath, "", "2", kChooseFirst, 0, {}},
        CommandCase{"EmptyPathBeforeTheCount", Input::kEmptyPath, "", "0", kChooseFirst, 0, {}},
        CommandCase{"Missing", Input::kNone, "", "2", kCannotRead, 48, {}},
        CommandCase{"Folder", Input::kFolder, "", "2", kCannotRead, 48, {}},
        CommandCase{"EmptyFile", Input::kFile, "", "2", kDone, 0, {}},
        CommandCase{"FirstByteZero",
                    Input::kFile,
                    "\0a\r\n"s,
                    "2",
                    kDone + "\r\n\r\n" + ZeroNote("1", "4"),
                    48,
                    {}},
        CommandCase{"LfOnly",
                    Input::kFile,
                    "a\nb",
                    "2",
                    kDone + "\r\n\r\n" + kNoCrLfNote,
                    48,
                    {"a\nb\r\n"}},
        CommandCase{"Split", Input::kFile, "a\r\nb\r\nc", "2", kDone, 0, {"a\r\nb", "c\r\n"}},
        // ２ (full width) and a tab before it: the count goes through TextToInt.
        CommandCase{"FullWidthCount",
                    Input::kFile,
                    "a\r\nb\r\nc",
                    "\t\xA3\xB2",
                    kDone,
                    0,
                    {"a\r\nb", "c\r\n"}},
        CommandCase{"NegativeCountCutsByItsSize",
                    Input::kFile,
                    "a\r\nb\r\nc",
                    "-2",
                    kDone,
                    0,
                    {"a\r\nb", "c\r\n"}},
        CommandCase{"ZeroCountEmptyText", Input::kFile, "\0a"s, "0", kDone, 0, {}},
        CommandCase{"ZeroCountMissing", Input::kNone, "", "0", kCannotRead, 48, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The box names the piece and says that the folder is as it was: piece 2 is neither written nor
// replaced.
TEST_F(SplitIntoDirectoryTest, PieceFailureIsListed) {
  // Four lines with a count of 2 make two pieces.
  WriteBytes(input_, "a\r\nb\r\nc\r\nd");
  // A folder stands where piece 1 belongs, so writing piece 1 fails with kFolderCode.
  fs::create_directory(PiecePath(out_, 1));
  // The old piece 2 must survive, since the whole split is taken back.
  WriteBytes(PiecePath(out_, 2), "old 2");
  // A snapshot of the folder, so FolderAsBefore can check that nothing changed.
  const FolderState before = ReadFolder(out_);
  SplitIntoDirectory(input_text_, "2", out_);
  // The failure line names piece 1 as Shown prints it, followed by the colon and the system's
  // words for kFolderCode.
  std::string listed = "\r\n" + Shown(PiecePath(out_, 1)) + kColon +
                       std::string(ReasonWords(SystemReason(kFolderCode)).view());
  EXPECT_EQ(shown_.messages(),
            (std::vector<ShownMessage>{{kNotWritten + listed + kNothingChanged, 48}}));
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// A UTF-16 export saved under a piece's name and split where it lies: the bytes after the zero
// byte are in no piece, so the original is kept, and the box says where.
TEST_F(SplitIntoDirectoryTest, AnInputThatIsAPieceWithAZeroByteIsKeptAndNamed) {
  // A UTF-16 "a\r\nb": the zero byte at position 2 leaves 7 bytes uncut, so the expected note is
  // ZeroNote("2", "7").
  const std::string utf16 = "a\0\r\0\n\0b\0"s;
  WriteBytes(PiecePath(out_, 1), utf16);
  // The input is piece 1 itself, and the count of 3000 keeps everything before the zero byte in
  // one piece.
  SplitIntoDirectory(TextFromPath(PiecePath(out_, 1)), "3000", out_);
  EXPECT_EQ(shown_.messages(),
            (std::vector<ShownMessage>{
                {kDone + "\r\n" + kKeptFirst + "\r\n\r\n" + ZeroNote("2", "7"), 48}}));
  NativePath kept = PiecePath(out_, 1);
  kept += ".bak";
  // The original bytes are kept under the .bak name.
  EXPECT_EQ(ReadBytes(kept), utf16);
  // The new piece 1 holds only "a", the bytes before the zero byte, plus the CR LF added to a last
  // piece.
  EXPECT_EQ(ReadBytes(PiecePath(out_, 1)), "a\r\n");
}

TEST_F(SplitIntoDirectoryTest, FolderOfAnotherSplitIsRefused) {
  WriteBytes(input_, "a\r\nb");
  FolderLock other;
  // Holds the folder's lock as another split would, for as long as `other` keeps it.
  ASSERT_TRUE(testing::LockAsAnotherSplit(out_, &other));
  SplitIntoDirectory(input_text_, "1", out_);
  std::string folder = Shown(out_);
  EXPECT_EQ(shown_.messages(), (std::vector<ShownMessage>{{kFolderBusy + folder, 48}}));
  // The lock is released before the folder is read, and no piece may have been written.
  other.Unlock();
  EXPECT_EQ(ReadPiecesAlone(out_), std::vector<std::string>{});
}

#ifdef _WIN32
// The real box: the notes, a folder in use and a read-only piece as the user reads them.
TEST_F(SplitIntoDirectoryTest, BoxShowsTheWholeReport) {
  // The expected texts assume the ANSI code page 936, so the test is skipped under any other.
  if (GetACP() != 936) GTEST_SKIP() << "ANSI code page is not 936";
  // With no hook, the split shows the real message box instead of recording the message.
  SetShowMessageHook(nullptr);
  const std::string piece2 = Shown(PiecePath(out_, 2));
  struct Case {
    const char* name;
    std::string content;
    std::function<void()> prepare;
    std::string text;
  };
  // Keeps the lock of the FolderBusy case alive while that split runs; it is reset after each
  // case.
  std::unique_ptr<FolderLock> other;
  // Each case runs with a count of 1. "Notes" leaves an old piece 3 beside the two new pieces and
  // has a zero byte at position 5. "ReadOnlyPiece" makes piece 2 read-only, which fails with
  // access denied.
  const Case cases[] = {
      {"Notes", "a\r\nb\0cd"s, [&] { WriteBytes(PiecePath(out_, 3), "old"); },
       kDone + "\r\n\r\n" + StaleNote(kPiece + "3.txt") + "\r\n" + ZeroNote("5", "3")},
      {"FolderBusy", "a\r\nb",
       [&] {
         other = std::make_unique<FolderLock>();
         ASSERT_TRUE(testing::LockAsAnotherSplit(out_, other.get()));
       },
       kFolderBusy + Shown(out_)},
      {"ReadOnlyPiece", "a\r\nb\r\nc",
       [&] {
         WriteBytes(PiecePath(out_, 2), "old");
         SetFileAttributesW(PiecePath(out_, 2).c_str(), FILE_ATTRIBUTE_READONLY);
       },
       kNotWritten + "\r\n" + piece2 + kColon +
           std::string(ReasonWords(SystemReason(ERROR_ACCESS_DENIED)).view()) + kNothingChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(input_, c.content);
    c.prepare();
    testing::SeenBox box;
    // The box blocks SplitIntoDirectory until it is closed, so another thread finds it, reads it
    // and closes it.
    std::thread closer(
        [&] { box = testing::CloseMessageBox(GetCurrentProcessId(), testing::kInfoCaption); });
    SplitIntoDirectory(input_text_, "1", out_);
    closer.join();
    // Releases any lock held for the case before the folder is emptied.
    other.reset();
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, c.text);
    EXPECT_TRUE(box.has_icon);
    // Clears the read-only attribute so each file can be removed, leaving the folder empty for the
    // next case.
    for (const NativePath& name : ListDir(out_)) {
      SetFileAttributesW((out_ / name).c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove(out_ / name);
    }
  }
}
#endif

// Sets an environment variable for the child process, replacing any earlier value.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

// A count of 0 with a text to cut ends the program with the runtime error, as dividing by it
// does; nothing is written.
VEVIDAV_CHILD(split_by_zero) {
  // The child learns the input and the output folder through the environment set by the parent.
  const char* input = std::getenv("VEVIDAV_TEST_INPUT");
  const char* out = std::getenv("VEVIDAV_TEST_OUT");
  SplitIntoDirectory(input, "0", PathFromText(out));
  // Returns only if the split was not fatal, which the parent's check of the exit code would
  // catch.
  return 0;
}

TEST_F(SplitIntoDirectoryTest, ZeroCountWithATextIsFatal) {
  WriteBytes(input_, "a\r\nb");
  // Set before RunChild so the child inherits both paths.
  SetEnvironment("VEVIDAV_TEST_INPUT", input_text_.c_str());
  SetEnvironment("VEVIDAV_TEST_OUT", TextFromPath(out_).c_str());
  std::string shown;
  // On Windows the runtime error appears in a box, which must be read and closed while the child
  // waits on it. Elsewhere the pid is not needed.
  auto result = testing::RunChild("split_by_zero", [&](unsigned long pid) {
#ifdef _WIN32
    shown = testing::CloseMessageBox(pid, testing::kErrorCaption).text;
#else
    (void)pid;
#endif
  });
#ifndef _WIN32
  // Elsewhere the runtime error's text is read from the child's stderr.
  shown = result.err;
#endif
  // Only the low byte of the exit code is compared, and it must be 0xFF.
  EXPECT_EQ(result.exit_code & 0xFF, 0xFF);
  EXPECT_NE(shown.find(kRemainderByZero), std::string::npos) << shown;
  // The fatal error must come before anything is written to the output folder.
  EXPECT_TRUE(ListDir(out_).empty());
}

// The window's command: the pieces go beside the executable, wherever it is.
VEVIDAV_CHILD(split_beside_executable) {
  // Writes each message, then "|" and its style, to stdout, so the parent can compare the output
  // with kDone + "|0".
  SetShowMessageHook([](const Text& message, int style) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::printf("|%d", style);
  });
  // input.txt lies in the parent of the folder the executable runs from, and the pieces must go
  // into that run folder.
  SplitCommand(TextFromPath(RunDirectoryPath().parent_path() / "input.txt"), "2");
  return 0;
}

TEST(SplitCommand, WritesBesideTheExecutable) {
  std::vector<NativePath> folders = {"run"};
#ifdef _WIN32
  // On Windows a second folder is named with characters outside code page 936, so the paths must
  // survive as wide names.
  folders.push_back(L"\u03A9\u00E9\uD55C\u0151\u65E5\u672C");  // Ωé한ő日本: outside code page 936
#endif
  NativePath self = testing::SelfPath();
  for (const NativePath& folder : folders) {
    TempDir dir;
    fs::create_directory(dir / folder);
    // A copy of this test binary is placed in the folder, so the run directory is that folder.
    NativePath copy = dir / folder / self.filename();
    fs::copy_file(self, copy);
    WriteBytes(dir / "input.txt", "a\r\nb\r\nc");
    // Runs the copy as a child with the split_beside_executable entry.
    auto result = testing::RunProgram(
        {copy.native(), NativePath("--child=split_beside_executable").native()});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, kDone + "|0");
    // The pieces are found in the executable's folder, not beside input.txt.
    EXPECT_EQ(ReadBytes(PiecePath(dir / folder, 1)), "a\r\nb");
    EXPECT_EQ(ReadBytes(PiecePath(dir / folder, 2)), "c\r\n");
  }
}

}  // namespace
}  // namespace vevidav
