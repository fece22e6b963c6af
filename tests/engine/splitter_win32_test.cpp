#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/splitter.h"
#include "tests/support/support.h"

namespace vevidav {
namespace {

using ::vevidav::testing::FolderAsBefore;
using ::vevidav::testing::FolderState;
using ::vevidav::testing::HeldFile;
using ::vevidav::testing::ListDir;
using ::vevidav::testing::Options;
using ::vevidav::testing::ReadBytes;
using ::vevidav::testing::ReadFolder;
using ::vevidav::testing::WriteBytes;

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class SplitterOnWindows : public testing::InputAndOutputTest {
 protected:
  SplitResult Split(std::int64_t n) { return SplitFile(input_, out_, Options(n)); }
};

TEST_F(SplitterOnWindows, InputHeldOpenForWritingIsNotRead) {
  WriteBytes(input_, "a\r\nb\r\n");
  HeldFile writer(input_, GENERIC_WRITE, kShareAll);
  ASSERT_TRUE(writer.ok());
  SplitResult result = Split(1);
  EXPECT_EQ(result.ending, Ending::kInputUnreadable);
  EXPECT_EQ(result.reason, SystemReason(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(ListDir(out_).empty());
}

// A piece held open by a program that does not let it be deleted cannot be replaced: the split
// is refused as a whole before any old file is touched, and the folder is as before.
TEST_F(SplitterOnWindows, AHeldPieceRefusesTheWholeSplit) {
  WriteBytes(input_, "a\r\nb\r\nc\r\nd\r\ne");
  WriteBytes(PiecePath(out_, 2), "locked");
  WriteBytes(PiecePath(out_, 3), "old 3");
  const FolderState before = ReadFolder(out_);
  SplitResult result;
  {
    HeldFile locker(PiecePath(out_, 2), GENERIC_READ, 0);
    ASSERT_TRUE(locker.ok());
    result = Split(2);
  }
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(result.pieces_written, 0);
  // Named in the reason, whether it is found when the piece is written or at the commit.
  std::vector<NativePath> named = {result.reason.path};
  for (const PieceFailure& failure : result.first_failures) named.push_back(failure.path);
  EXPECT_NE(std::find(named.begin(), named.end(), PiecePath(out_, 2)), named.end())
      << result.reason;
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// Windows finds a name whatever the case of its letters, Latin or not: the user's ä1.txt is
// the piece name Ä1.txt, taken. The names the split records as free ahead of its pieces must not
// take in ä5.txt, which an undone split (here --strict, after the pieces were written) would
// then remove with the names it never reached.
TEST_F(SplitterOnWindows, ANameTakenInAnotherCaseIsLeftAsItWas) {
  using namespace std::string_literals;
  WriteBytes(input_, "a\r\nb\r\nc\0rest"s);
  WriteBytes(out_ / L"\u00E41.txt", "the user's own");  // ä1.txt
  WriteBytes(out_ / L"\u00E45.txt", "and another");     // ä5.txt, beyond the last piece
  const FolderState before = ReadFolder(out_);
  SplitOptions options = Options(1);
  options.stem = L"\u00C4";  // Ä
  options.strict = true;
  SplitResult result = SplitFile(input_, out_, options);
  EXPECT_EQ(result.ending, Ending::kNotStrictText);
  EXPECT_TRUE(FolderAsBefore(out_, before));
}

// On a code page 936 system the ANSI names are exactly 实时库存<k>.txt in that code page.
TEST_F(SplitterOnWindows, PieceNamesInTheAnsiCodePage) {
  if (GetACP() != 936) GTEST_SKIP() << "ANSI code page is not 936";
  WriteBytes(input_, "a\r\nb\r\n");
  Split(1);
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  std::string pattern = testing::Shown(out_) + "\\*.txt";
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do names.emplace_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  // 实时库存
  EXPECT_EQ(names, (std::vector<std::string>{"\xCA\xB5\xCA\xB1\xBF\xE2\xB4\xE6"
                                             "1.txt",
                                             "\xCA\xB5\xCA\xB1\xBF\xE2\xB4\xE6"
                                             "2.txt"}));
}

// Ωé한ő日本: 한 and ő have no form in code page 936; the pieces are written all the same.
TEST_F(SplitterOnWindows, FolderNameOutsideTheAnsiCodePage) {
  NativePath folder = dir_ / L"\u03A9\u00E9\uD55C\u0151\u65E5\u672C";
  fs::create_directory(folder);
  WriteBytes(input_, "a\r\nb\r\nc");
  SplitResult result = SplitFile(input_, folder, Options(2));
  EXPECT_TRUE(result.Succeeded()) << result.reason;
  EXPECT_EQ(ReadBytes(PiecePath(folder, 1)), "a\r\nb");
  EXPECT_EQ(ReadBytes(PiecePath(folder, 2)), "c\r\n");
}

}  // namespace
}  // namespace vevidav
