// Choosing the file: the txt test, the open-file dialog flows and drops on the window.
#include <windows.h>

#include <commdlg.h>
#include <ole2.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/message.h"
#include "tests/support/support.h"
#include "tests/ui/ui_testing.h"
#include "ui/common_dlg.h"
#include "ui/handlers.h"
#include "ui/split_progress.h"

namespace vevidav::testing {
namespace {

using C = ui::MainWindowControls;
using Microsoft::WRL::ComPtr;

constexpr char kNotTxt[] =
    "\xC4\xFA\xD1\xA1\xD4\xF1\xB5\xC4\xB2\xBB\xCA\xC7txt\xCE\xC4\xB1\xBE";  // 您选择的不是txt文本

// Converts a wide path to the active ANSI code page in two passes: the first WideCharToMultiByte
// call only measures, the second fills a string of that size. Passing the length instead of -1
// leaves out the terminating null, so the result holds exactly the converted characters, and an
// empty path gives an empty string.
std::string Ansi(const NativePath& path) {
  const std::wstring& wide = path.native();
  int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// The dialog got `path` in its name field: shown as it is, or (Wine) opened in its folder with the
// name alone in the field.
bool ShowsPath(const SeenDialog& dialog, const NativePath& path) {
  // Both forms count as a match, so the same check holds on Windows and on Wine.
  return dialog.name_field == Ansi(path) || dialog.name_field == Ansi(path.filename());
}

// One input name, as raw bytes, with the verdict PassesTxtTest must give it.
struct TxtCase {
  const char* name;
  bool passes;
};

// The test looks only at the last three bytes, ignoring case. For example, "a.txt " ends in "xt "
// and fails. "a.t\xD8t" ends in "t", 0xD8, "t" and fails, although it has the right length.
const TxtCase kTxtCases[] = {
    {"C:\\a\\stock.txt", true},
    {"C:\\a\\STOCK.TXT", true},
    {"x.TxT", true},
    {"notetxt", true},  // no dot needed
    {"txt", true},
    {"xt", false},  // shorter than three bytes
    {"", false},
    {"a.txt ", false},     // a trailing blank
    {"a.txt\r\n", false},  // what several dropped names end in
    {"a.csv", false},
    {"a.tx", false},
    {"\xCE\xC4\xB1\xBE", false},  // 文本: ends in a double-byte character
    {"a.t\xD8t", false},
};

class TxtTest : public ::testing::TestWithParam<TxtCase> {};

// Streaming the name identifies the failing case, since the generated test names carry only the
// index.
TEST_P(TxtTest, LastThreeBytesAreTxtInAnyCase) {
  EXPECT_EQ(ui::PassesTxtTest(GetParam().name), GetParam().passes) << GetParam().name;
}

// Tests are named by index because the names in the table hold backslashes, blanks and non-ASCII
// bytes.
INSTANTIATE_TEST_SUITE_P(FileSelection, TxtTest, ::testing::ValuesIn(kTxtCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A filter in the program's '|'-separated form, with the null-separated form expected back.
struct FilterCase {
  const char* filter;
  std::string platform;
};

// The expected values are built with explicit lengths because they hold embedded nulls, which a
// plain C-string constructor would stop at. For example, "a|b" becomes "a\0b\0\0" (5 bytes): each
// item ends in a null and one more null ends the list. Blank input gives an empty result, and
// trailing empty items and whitespace are dropped.
const FilterCase kFilterCases[] = {
    // 文本文档(*.txt)|*.txt|: the program's one pair.
    {"\xCE\xC4\xB1\xBE\xCE\xC4\xB5\xB5(*.txt)|*.txt|",
     std::string("\xCE\xC4\xB1\xBE\xCE\xC4\xB5\xB5(*.txt)\0*.txt\0\0\0", 24)},
    {"", ""},
    {"   ", ""},
    {"a|b", std::string("a\0b\0\0", 5)},
    {"a|b||", std::string("a\0b\0\0", 5)},
    {"a|b \t\r\n", std::string("a\0b\0\0", 5)},
    // A double-byte character whose second byte is '|' is not cut.
    {"\x81|x|*.x", std::string("\x81|x\0*.x\0\0", 9)},
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, BecomesZeroSeparatedPairs) {
  EXPECT_EQ(ui::FilterForPlatform(GetParam().filter), GetParam().platform);
}

INSTANTIATE_TEST_SUITE_P(FileSelection, FilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Checks the defaults and the setters. A filter index of -4 is read back as 0, and an empty Text
// file name is read back unchanged.
TEST(CommonDlgTest, DefaultsGiveTheOpenFlagsAndANegativeFilterIndexIsStoredAsZero) {
  ui::CommonDlg dialog;
  EXPECT_EQ(dialog.Flags(),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                               OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING));
  dialog.SetInitialFilter(-4);
  EXPECT_EQ(dialog.InitialFilter(), 0);
  dialog.SetFileName(Text());
  EXPECT_EQ(dialog.FileName(), Text());
}

// ---- the select-file button and its dialog

class SelectFileTest : public MainWindowTest {
 protected:
  // Opens the main window after the base setup, so each test starts with a shown window.
  void SetUp() override {
    MainWindowTest::SetUp();
    Open();
  }
  // Presses the select-file button while a helper answers the dialog with `typed` (Cancel when
  // empty) and then, if `warning`, closes the message box that follows.
  std::pair<SeenDialog, SeenBox> Select(const std::string& typed, bool warning) {
    // The click is sent synchronously and does not return while the dialog's modal loop runs on
    // this thread, so the dialog must be answered from another thread. The lambda copies `typed`
    // and `warning`.
    auto helper = std::async(std::launch::async, [typed, warning] {
      SeenDialog dialog = AnswerOpenDialog(typed);
      SeenBox box;
      // The box is closed only when one is expected; otherwise the helper would wait for it until
      // the deadline and fail the test.
      if (warning) box = CloseMessageBox(GetCurrentProcessId(), kInfoCaption);
      return std::make_pair(dialog, box);
    });
    // This returns only after the dialog, and any warning box, has been closed by the helper.
    SendMessageA(Control(&C::按钮_选择文本), BM_CLICK, 0, 0);
    // Waits for the helper and takes what it saw.
    auto seen = helper.get();
    // Lets the window handle whatever is still queued, so the checks below see the final state.
    Pump(window_.get());
    return seen;
  }
  std::string PathBox() const { return WindowText(Control(&C::编辑框_文件路径)); }
  ui::CommonDlg& Dialog() { return window_->通用对话框_打开(); }

  // The folder that holds the files chosen in the dialog.
  TempDir dir_;
};

struct ChosenCase {
  const char* file;
  bool passes;
};

class ChosenFileTest : public SelectFileTest, public ::testing::WithParamInterface<ChosenCase> {};

// The path box is filled first, so the test shows that an accepted name replaces it and a refused
// one empties it. In both cases selected_path_ and the dialog's file name take the chosen path.
TEST_P(ChosenFileTest, AcceptedNameFillsThePathBoxRefusedNameWarns) {
  NativePath file = dir_ / GetParam().file;
  WriteBytes(file, "a\r\n");
  std::string path = Ansi(file);
  window_->编辑框_文件路径().SetText("C:\\earlier.txt");

  auto [dialog, box] = Select(path, !GetParam().passes);
  ASSERT_TRUE(dialog.found);
  EXPECT_TRUE(dialog.has_owner);
  // At the first opening nothing was chosen before, so the name field starts empty.
  EXPECT_EQ(dialog.name_field, "");
  EXPECT_EQ(dialog.file_type, "\xCE\xC4\xB1\xBE\xCE\xC4\xB5\xB5(*.txt)");  // 文本文档(*.txt)
  EXPECT_EQ(selected_path_, Text(path));
  EXPECT_EQ(Dialog().FileName(), Text(path));
  if (GetParam().passes) {
    EXPECT_EQ(PathBox(), path);
  } else {
    EXPECT_EQ(PathBox(), "");
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, kNotTxt);
    // The warning box has no owner window, as ShowMessage shows its boxes.
    EXPECT_FALSE(box.has_owner);
    EXPECT_TRUE(box.has_icon);
    EXPECT_EQ(box.buttons, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(FileSelection, ChosenFileTest,
                         ::testing::Values(ChosenCase{"UPPER.TXT", true},
                                           ChosenCase{"stock.txt", true},
                                           ChosenCase{"stock.csv", false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Like the "notetxt" case in the table: only the last three bytes count, so no dot is needed.
TEST_F(SelectFileTest, NameEndingInTxtWithoutADotPasses) {
  NativePath file = dir_ / "inventorytxt";
  WriteBytes(file, "a\r\n");
  auto [dialog, box] = Select(Ansi(file), false);
  ASSERT_TRUE(dialog.found);
  EXPECT_EQ(PathBox(), Ansi(file));
}

// The refused name is still the selected path, so Cancel at the second opening keeps it, and the
// dialog offers it again.
TEST_F(SelectFileTest, RefusedNameIsOfferedAgainAtTheNextOpening) {
  NativePath file = dir_ / "report.xls";
  WriteBytes(file, "a\r\n");
  auto first = Select(Ansi(file), true);
  ASSERT_TRUE(first.second.found);
  auto [dialog, box] = Select("", false);
  ASSERT_TRUE(dialog.found);
  EXPECT_TRUE(ShowsPath(dialog, file)) << dialog.name_field;
  EXPECT_EQ(PathBox(), "");
  EXPECT_EQ(selected_path_, Text(Ansi(file)));
}

// Cancel empties the path box but keeps selected_path_ and the dialog's file name from the earlier
// choice.
TEST_F(SelectFileTest, CancelEmptiesThePathBoxAndKeepsTheSelectedPath) {
  NativePath file = dir_ / "kept.txt";
  WriteBytes(file, "a\r\n");
  Select(Ansi(file), false);
  ASSERT_EQ(PathBox(), Ansi(file));

  auto [dialog, box] = Select("", false);
  ASSERT_TRUE(dialog.found);
  EXPECT_TRUE(ShowsPath(dialog, file)) << dialog.name_field;
  EXPECT_EQ(PathBox(), "");
  EXPECT_EQ(selected_path_, Text(Ansi(file)));
  EXPECT_EQ(Dialog().FileName(), Text(Ansi(file)));
}

// ---- drops

struct DropCase {
  // Used as the generated test name.
  const char* label;
  std::vector<std::string> files;  // empty: text data only
  bool accepted;                   // the drag is taken at all
  bool warning;
  std::string path_box;  // afterwards ("" keeps the earlier one)
};

// For "two_txt", the handler receives both names, each followed by CrLf (see
// TwoNamesReachTheHandlerEachFollowedByCrLf). That text ends in CrLf, which fails the txt test as
// in the "a.txt\r\n" case, so the drop warns. A drag that carries only text data is refused at
// DragEnter.
const DropCase kDropCases[] = {
    {"one_txt", {"C:\\data\\STOCK.TXT"}, true, false, "C:\\data\\STOCK.TXT"},
    {"folder_named_txt", {"C:\\data\\lists.txt"}, true, false, "C:\\data\\lists.txt"},
    {"no_dot", {"C:\\data\\stocktxt"}, true, false, "C:\\data\\stocktxt"},
    {"two_txt", {"C:\\a.txt", "C:\\b.txt"}, true, true, ""},
    {"not_txt", {"C:\\data\\stock.xls"}, true, true, ""},
    {"text_only", {}, false, false, ""},
};

// The recorder makes ShowMessage record warnings instead of showing a box that would block the
// test thread.
class DropFixture : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Open();
  }

  // A member, so recording is active for the whole test, including in SetUp.
  MessageRecorder shown_;
};

class DropTest : public DropFixture, public ::testing::WithParamInterface<DropCase> {};

// The target's methods are called directly, in the order a drag brings them, without an OLE drag
// loop.
TEST_P(DropTest, DropFillsThePathBoxOrWarnsOrIsRefused) {
  const DropCase& c = GetParam();
  const std::string earlier = "C:\\earlier.txt";
  window_->编辑框_文件路径().SetText(earlier.c_str());
  selected_path_ = earlier.c_str();
  // The registered target is kept in this window property; Unregister removes it (see
  // RegisteredOnceFromCreationUntilUnregistered).
  auto* target = static_cast<IDropTarget*>(GetPropA(window_->hwnd(), "OleDropTargetInterface"));
  ASSERT_NE(target, nullptr);

  ComPtr<IDataObject> data;
  data.Attach(c.files.empty() ? NewTextData("dragged words") : NewFileData(c.files));
  POINTL point{300, 300};
  // All three effects are offered; an accepted drag is narrowed to COPY alone.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  ASSERT_EQ(target->DragEnter(data.Get(), MK_LBUTTON, point, &effect), S_OK);
  EXPECT_EQ(effect, c.accepted ? DWORD{DROPEFFECT_COPY} : DWORD{DROPEFFECT_NONE});
  // Reset, because DragEnter wrote its answer into `effect`.
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target->DragOver(MK_LBUTTON, point, &effect), S_OK);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target->Drop(data.Get(), 0, point, &effect), S_OK);
  // The drop has returned without doing anything yet: the program that started the drag is not
  // held by a box. The window does it from its queue.
  EXPECT_EQ(WindowText(Control(&C::编辑框_文件路径)), earlier);
  EXPECT_TRUE(shown_.messages().empty());
  Pump(window_.get());

  // An empty `path_box` means the earlier path must survive, both in the box and in
  // selected_path_.
  std::string expected = c.path_box.empty() ? earlier : c.path_box;
  EXPECT_EQ(WindowText(Control(&C::编辑框_文件路径)), expected);
  EXPECT_EQ(selected_path_, Text(expected.c_str()));
  std::vector<ShownMessage> warnings;
  // The message text and the style number 48 that ShowMessage is expected to be given.
  if (c.warning) warnings.push_back({kNotTxt, 48});
  EXPECT_EQ(shown_.messages(), warnings);
  // A drop does not touch the open-file dialog's file name, which was never set in this fixture.
  EXPECT_EQ(window_->通用对话框_打开().FileName(), Text());
}

INSTANTIATE_TEST_SUITE_P(FileSelection, DropTest, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.label); });

// What a drag of a .txt file over the window is told, and whether its drop fills the path box.
struct DragSeen {
  DWORD enter = 0, over = 0, drop = 0;
};

// Runs DragEnter, DragOver and Drop in that order, each starting from COPY|MOVE. The HRESULTs are
// not checked; the point moves by one pixel between enter and over. Returns what each call left in
// its effect.
DragSeen DragTxtOver(IDropTarget* target) {
  ComPtr<IDataObject> data;
  data.Attach(NewFileData({"C:\\data\\stock.txt"}));
  DragSeen seen;
  seen.enter = seen.over = seen.drop = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target->DragEnter(data.Get(), MK_LBUTTON, POINTL{300, 300}, &seen.enter);
  target->DragOver(MK_LBUTTON, POINTL{301, 300}, &seen.over);
  target->Drop(data.Get(), 0, POINTL{301, 300}, &seen.drop);
  return seen;
}

// While a SplitProgress exists, all three calls answer NONE and nothing reaches the path box. Once
// it is destroyed at the closing brace, the same drag is taken.
TEST_F(DropFixture, NoDropWhileASplitRuns) {
  auto* target = static_cast<IDropTarget*>(GetPropA(window_->hwnd(), "OleDropTargetInterface"));
  ASSERT_NE(target, nullptr);
  DragSeen seen;
  {
    ui::SplitProgress progress(*window_);
    seen = DragTxtOver(target);
  }
  // Drains the queue so that a drop handled late would still show in the path box.
  Pump(window_.get());
  EXPECT_EQ(seen.enter, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(seen.over, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(seen.drop, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(WindowText(Control(&C::编辑框_文件路径)), "");
  // Once it is over, the same drag is taken.
  seen = DragTxtOver(target);
  Pump(window_.get());
  EXPECT_EQ(seen.drop, DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(WindowText(Control(&C::编辑框_文件路径)), "C:\\data\\stock.txt");
}

// The drag's calls come on the window's thread while the box's own loop runs, as OLE brings them:
// here from a timer that the box's loop delivers.
DragSeen g_seen_under_box;

// Runs inside MessageBoxA's own modal loop on the test thread. The timer is killed first so the
// callback fires only once instead of re-entering on each tick. It performs the whole drag while
// the box is up, then finds the box with a zero wait, since it is already shown, and posts IDOK to
// end MessageBoxA.
void CALLBACK DragUnderTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND window = FindWindowA("VevidavMainWindow", nullptr);
  auto* target = static_cast<IDropTarget*>(GetPropA(window, "OleDropTargetInterface"));
  if (target) g_seen_under_box = DragTxtOver(target);
  HWND box = WatchForTopWindow(
      GetCurrentProcessId(), [](HWND w) { return WindowClass(w) == "#32770"; },
      std::chrono::milliseconds(0));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_F(DropFixture, NoDropWhileAMessageBoxIsUp) {
  // 0xFF marks a result that was never written, which keeps it apart from DROPEFFECT_NONE (0).
  g_seen_under_box = DragSeen{0xFF, 0xFF, 0xFF};  // not seen
  // A thread timer with no window is delivered by whatever message loop runs on this thread; here
  // that is the box's loop.
  SetTimer(nullptr, 0, 1, DragUnderTheBox);
  // As ShowMessage shows its boxes: no owner, task-modal.
  MessageBoxA(nullptr, kNotTxt, kInfoCaption, static_cast<UINT>(MessageBoxStyle(48)));
  Pump(window_.get());
  EXPECT_EQ(g_seen_under_box.enter, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(g_seen_under_box.over, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(g_seen_under_box.drop, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(WindowText(Control(&C::编辑框_文件路径)), "");
  // The drag was refused even though the main window stays enabled.
  EXPECT_TRUE(IsWindowEnabled(window_->hwnd()));
}

// Reads the CF_HDROP data the way a drop handler would and checks the text DroppedText makes of
// it.
TEST_F(DropFixture, TwoNamesReachTheHandlerEachFollowedByCrLf) {
  ComPtr<IDataObject> data;
  data.Attach(NewFileData({"C:\\a.txt", "C:\\b.txt"}));
  // Asks for the file list as an HDROP in global memory, for all indices (-1).
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  ASSERT_EQ(data->GetData(&format, &medium), S_OK);
  EXPECT_EQ(ui::DroppedText(static_cast<HDROP>(medium.hGlobal)),
            Text("C:\\a.txt\r\nC:\\b.txt\r\n"));
  // Frees the medium that GetData filled.
  ReleaseStgMedium(&medium);
}

// The effects the drag source allows, and the one the target must answer with.
struct EffectCase {
  DWORD allowed, effect;
};

class DropEffectTest : public DropFixture, public ::testing::WithParamInterface<EffectCase> {};

// A drop copies or links, never moves: the dropped items stay where they are.
TEST_P(DropEffectTest, NeverAMove) {
  auto* target = static_cast<IDropTarget*>(GetPropA(window_->hwnd(), "OleDropTargetInterface"));
  ASSERT_NE(target, nullptr);
  ComPtr<IDataObject> data;
  data.Attach(NewFileData({"C:\\a.txt"}));
  DWORD effect = GetParam().allowed;
  // Shift is held, as when a user asks for a move. MOVE is still never answered: COPY|MOVE gives
  // COPY, MOVE alone gives NONE, and MOVE|LINK gives LINK.
  target->DragEnter(data.Get(), MK_LBUTTON | MK_SHIFT, POINTL{1, 1}, &effect);
  EXPECT_EQ(effect, GetParam().effect);
  // Ends the drag that DragEnter started.
  target->DragLeave();
}

INSTANTIATE_TEST_SUITE_P(
    FileSelection, DropEffectTest,
    ::testing::Values(EffectCase{DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
                      EffectCase{DROPEFFECT_MOVE, DROPEFFECT_NONE},
                      EffectCase{DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_LINK}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The target is registered when the window is created, so a second Register fails. Unregister
// removes the registration whatever handle it is given, after which Register succeeds again.
// Destroying the window clears the registration.
TEST_F(DropFixture, RegisteredOnceFromCreationUntilUnregistered) {
  ui::DropTarget* drop = &window_->拖放对象();
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->registered_window(), window_->hwnd());
  EXPECT_FALSE(drop->Register(window_->hwnd()));
  drop->Unregister(nullptr);  // whatever handle: the remembered registration goes
  EXPECT_EQ(GetPropA(window_->hwnd(), "OleDropTargetInterface"), nullptr);
  EXPECT_TRUE(drop->Register(window_->hwnd()));
  HWND hwnd = window_->hwnd();
  DestroyWindow(hwnd);
  EXPECT_EQ(drop->registered_window(), nullptr);  // the before-destruction handler revoked it
}

}  // namespace
}  // namespace vevidav::testing
