// The window's look at the start of a list before it splits: what it refuses, with which words,
// and that a refused list leaves no file anywhere.
#include "ui/list_check.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/ui/ui_testing.h"

namespace vevidav::testing {
namespace {

using C = ui::MainWindowControls;
using ui::ListStart;

struct StartCase {
  const char* label;
  std::string bytes;
  ListStart start;
};

const StartCase kStartCases[] = {
    {"empty", "", ListStart::kEmpty},
    {"crlf", "\xBF\xE2\xB4\xE6\t12\r\n\xBF\xE2\xB4\xE6\t13\r\n", ListStart::kSplittable},  // 库存
    {"one_crlf_at_the_end", std::string(40, 'a') + "\r\n", ListStart::kSplittable},
    // What Notepad writes for "Unicode" (UTF-16 LE with its mark), "Unicode big endian", and a
    // UTF-16 text without the mark: the text would end within the first line.
    {"utf16le",
     std::string("\xFF\xFE"
                 "6\0\r\0\n\0"
                 "7\0",
                 10),
     ListStart::kUnicode},
    {"utf16be",
     std::string("\xFE\xFF\0"
                 "6\0\r\0\n",
                 8),
     ListStart::kUnicode},
    {"utf16_no_mark", std::string("6\0\r\0\n\0", 6), ListStart::kUnicode},
    {"zero_first", std::string("\0a\r\n", 4), ListStart::kUnicode},
    {"zero_before_the_pair", std::string("abc\r\0\n", 6), ListStart::kUnicode},
    // A zero byte after the first line end: most of the list is split, and a note tells the rest.
    {"zero_late", std::string("a\r\nb\0c\r\n", 8), ListStart::kSplittable},
    {"lf_only", "a\tb\nc\td\ne\n", ListStart::kNoCrLf},
    {"cr_only", "a\rb\rc\r", ListStart::kNoCrLf},
    {"lf_cr", "a\n\rb\n\r", ListStart::kNoCrLf},
    {"no_line_end", "a single line", ListStart::kNoCrLf},
    // The pair rule: a CR after a lone high byte is that character's second byte, no line end.
    {"cr_inside_a_character", "\xB0\r\n", ListStart::kNoCrLf},
    {"cr_after_a_character", "\xB0\xA1\r\n", ListStart::kSplittable},
};

// Each case at block sizes that cut it everywhere (a CR LF across two blocks among them), and at
// the window's own.
const std::size_t kBlockSizes[] = {1, 2, 3, 5, kDefaultBlockSize};

class ListStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ListStartTest, FoundFromTheStartOfTheFileAtEveryBlockSize) {
  TempDir dir;
  NativePath file = dir / "list.txt";
  WriteBytes(file, GetParam().bytes);
  for (std::size_t block : kBlockSizes) {
    EXPECT_EQ(ui::CheckListStart(file, {}, block), GetParam().start) << "block size " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ListStartTest, AFirstLineLongerThanABlockIsReadOnToItsEnd) {
  TempDir dir;
  NativePath file = dir / "list.txt";
  // The CR is the last byte of the first block, its LF the first of the second.
  WriteBytes(file, std::string(kDefaultBlockSize - 1, 'a') + "\r\nb\r\n");
  int blocks = 0;
  EXPECT_EQ(ui::CheckListStart(file, [&] { ++blocks; }), ListStart::kSplittable);
  EXPECT_EQ(blocks, 1);  // the window answered between the two blocks
}

TEST(ListStartTest, AFileThatCannotBeReadIsLeftToTheSplitToReport) {
  TempDir dir;
  EXPECT_EQ(ui::CheckListStart(dir / "missing.txt"), ListStart::kSplittable);
  EXPECT_EQ(ui::CheckListStart(dir.path()), ListStart::kSplittable);  // a folder
}

// ---- the split button with such a list

// 没有写入任何文件。
constexpr char kNothingWritten[] =
    "\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xC8\xCE\xBA\xCE\xCE\xC4\xBC\xFE\xA1\xA3";

struct RefusalCase {
  const char* label;
  std::string bytes;
  std::string why;  // the message's first line
};

const RefusalCase kRefusalCases[] = {
    {"utf16",
     std::string("\xFF\xFE"
                 "6\0\r\0\n\0",
                 8),
     // 这个文件是 Unicode 文本，请在记事本里用「另存为」选 ANSI 编码后再分割。
     "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xCA\xC7 Unicode \xCE\xC4\xB1\xBE\xA3\xAC\xC7\xEB\xD4\xDA"
     "\xBC\xC7\xCA\xC2\xB1\xBE\xC0\xEF\xD3\xC3\xA1\xB8\xC1\xED\xB4\xE6\xCE\xAA\xA1\xB9\xD1\xA1 "
     "ANSI \xB1\xE0\xC2\xEB\xBA\xF3\xD4\xD9\xB7\xD6\xB8\xEE\xA1\xA3"},
    {"empty", "",
     // 这个文件是空的（0 字节），没有可以分割的内容，请检查是不是选错了文件。
     "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xCA\xC7\xBF\xD5\xB5\xC4\xA3\xA8"
     "0 \xD7\xD6\xBD\xDA\xA3\xA9\xA3\xAC\xC3\xBB\xD3\xD0\xBF\xC9\xD2\xD4\xB7\xD6\xB8\xEE\xB5\xC4"
     "\xC4\xDA\xC8\xDD\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCA\xC7\xB2\xBB\xCA\xC7\xD1\xA1\xB4\xED"
     "\xC1\xCB\xCE\xC4\xBC\xFE\xA1\xA3"},
    {"lf_only", "a\nb\n",
     // 这个文件里没有 Windows 换行（CR LF），可能来自其他系统（只用 LF 换行），无法按行分割。
     // 请用写字板打开它，另存为纯文本文档后再分割，或让导出它的程序改用 Windows 换行。
     "\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xC0\xEF\xC3\xBB\xD3\xD0 Windows \xBB\xBB\xD0\xD0\xA3\xA8"
     "CR LF\xA3\xA9\xA3\xAC\xBF\xC9\xC4\xDC\xC0\xB4\xD7\xD4\xC6\xE4\xCB\xFB\xCF\xB5\xCD\xB3\xA3"
     "\xA8\xD6\xBB\xD3\xC3 LF \xBB\xBB\xD0\xD0\xA3\xA9\xA3\xAC\xCE\xDE\xB7\xA8\xB0\xB4\xD0\xD0"
     "\xB7\xD6\xB8\xEE\xA1\xA3\xC7\xEB\xD3\xC3\xD0\xB4\xD7\xD6\xB0\xE5\xB4\xF2\xBF\xAA\xCB\xFC"
     "\xA3\xAC\xC1\xED\xB4\xE6\xCE\xAA\xB4\xBF\xCE\xC4\xB1\xBE\xCE\xC4\xB5\xB5\xBA\xF3\xD4\xD9"
     "\xB7\xD6\xB8\xEE\xA3\xAC\xBB\xF2\xC8\xC3\xB5\xBC\xB3\xF6\xCB\xFC\xB5\xC4\xB3\xCC\xD0\xF2"
     "\xB8\xC4\xD3\xC3 Windows \xBB\xBB\xD0\xD0\xA1\xA3"},
};

class RefusedListTest : public MainWindowTest, public ::testing::WithParamInterface<RefusalCase> {};

// In place of 分割完成: one box with the reason, what to do, the file and that nothing was
// written; and nothing is written beside the program (where the pieces would go), nor beside the
// list.
TEST_P(RefusedListTest, TheSplitButtonRefusesWithTheReasonAndWritesNothing) {
  Open();
  TempDir dir;
  NativePath list = dir / "list.txt";
  WriteBytes(list, GetParam().bytes);
  const std::string path = Shown(list);
  const FolderState beside_program = ReadFolder(RunDirectoryPath());
  window_->编辑框_文件路径().SetText(Text(path));
  MessageRecorder shown;
  SendMessageA(Control(&C::按钮_分割文本), BM_CLICK, 0, 0);
  EXPECT_EQ(
      shown.messages(),
      (std::vector<ShownMessage>{{GetParam().why + "\r\n" + path + "\r\n" + kNothingWritten, 48}}));
  EXPECT_TRUE(FolderAsBefore(RunDirectoryPath(), beside_program));
  EXPECT_EQ(ListDir(dir.path()), std::vector<NativePath>{L"list.txt"});
  EXPECT_FALSE(window_->busy());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedListTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vevidav::testing
