// The window while a split runs on its thread: the progress text, dropped input, the wait cursor,
// no close, and everything back at the end.
#include "ui/split_progress.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/ui/ui_testing.h"

namespace vevidav::testing {
namespace {

using C = ui::MainWindowControls;

// 正在分割：已完成 p%，已写好 k 个文件
std::string Progress(const std::string& percent, const std::string& pieces) {
  return "\xD5\xFD\xD4\xDA\xB7\xD6\xB8\xEE\xA3\xBA\xD2\xD1\xCD\xEA\xB3\xC9 " + percent +
         "%\xA3\xAC\xD2\xD1\xD0\xB4\xBA\xC3 " + pieces + " \xB8\xF6\xCE\xC4\xBC\xFE";
}

struct ProgressCase {
  std::uint64_t done, total;
  std::int64_t pieces;
  const char* percent;
};

const ProgressCase kProgressCases[] = {
    {0, 1000, 0, "0"},
    {430, 1000, 11, "43"},
    {999, 1000, 12, "99"},  // never 100 before the end
    {1000, 1000, 12, "100"},
    {0, 0, 0, "100"},        // an empty file is done at once
    {1200, 1000, 3, "100"},  // a file that grew while it was read
    {std::uint64_t{5} << 40, std::uint64_t{10} << 40, 4000, "50"},
};

class ProgressTextTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTextTest, SaysHowFarAndHowManyPiecesAreWritten) {
  const ProgressCase& c = GetParam();
  EXPECT_EQ(std::string(ui::ProgressText(c.done, c.total, c.pieces).c_str()),
            Progress(c.percent, std::to_string(c.pieces)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTextTest, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Sends a real key press (down and up) to the focused window and waits, with a deadline, until it
// is in this thread's queue.
bool KeyInQueue(WORD key) {
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  if (SendInput(2, inputs, sizeof(INPUT)) != 2) return false;
  auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
  while (!(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_KEY);
  }
  return true;
}

HCURSOR CursorAfterSetCursor(HWND over) {
  SendMessageA(over, WM_SETCURSOR, reinterpret_cast<WPARAM>(over),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

using SplitProgressTest = MainWindowTest;

TEST_F(SplitProgressTest, WhileBusyKeysAreDroppedTheCursorWaitsAndCloseIsRefused) {
  Open();
  HWND window = window_->hwnd();
  HWND combo = Control(&C::组合框_分割行数);
  HWND bar = Control(&C::状态条1);
  const HCURSOR wait = LoadCursorA(nullptr, MAKEINTRESOURCEA(32514));  // IDC_WAIT
  SetForegroundWindow(window);
  SetFocus(combo);
  Pump(window_.get());
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  const std::string notice = WindowText(bar);
  {
    ui::SplitProgress progress(*window_);
    SplitWatch watch = progress.Watch();
    EXPECT_TRUE(window_->busy());
    ASSERT_TRUE(KeyInQueue(VK_DOWN));
    watch.on_piece(PieceInfo{});
    watch.on_piece(PieceInfo{});
    watch.progress(250, 1000);  // the first call shows at once, and takes the key
    EXPECT_FALSE(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY);
    EXPECT_EQ(WindowText(bar), Progress("25", "2"));
    EXPECT_EQ(CursorAfterSetCursor(combo), wait);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    watch.finished();
    EXPECT_FALSE(window_->busy());
    EXPECT_EQ(WindowText(bar), notice);
  }
  Pump(window_.get());
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), selected);  // the key never arrived
  EXPECT_NE(CursorAfterSetCursor(combo), wait);

  // The same key once the window is not busy: it is a key that would have changed the selection.
  ASSERT_TRUE(KeyInQueue(VK_DOWN));
  Pump(window_.get());
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), selected + 1);
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SplitProgressTest, EndingTheScopeWithoutFinishPutsTheWindowBack) {
  Open();
  HWND bar = Control(&C::状态条1);
  const std::string notice = WindowText(bar);
  {
    ui::SplitProgress progress(*window_);
    progress.Watch().progress(1, 2);
    EXPECT_EQ(WindowText(bar), Progress("50", "0"));
  }
  EXPECT_FALSE(window_->busy());
  EXPECT_EQ(WindowText(bar), notice);
}

}  // namespace
}  // namespace vevidav::testing
