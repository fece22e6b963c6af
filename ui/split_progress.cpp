#include "ui/split_progress.h"

#include <cstdint>
#include <string>

#include "ui/handler_failure.h"

namespace vevidav::ui {
namespace {

// 正在分割：已完成 p%，已写好 k 个文件
constexpr char kSplitting[] = "\xD5\xFD\xD4\xDA\xB7\xD6\xB8\xEE\xA3\xBA\xD2\xD1\xCD\xEA\xB3\xC9 ";
constexpr char kWritten[] = "%\xA3\xAC\xD2\xD1\xD0\xB4\xBA\xC3 ";
constexpr char kFiles[] = " \xB8\xF6\xCE\xC4\xBC\xFE";

// Often enough to read as moving, seldom enough that the status bar costs nothing.
constexpr ULONGLONG kShowEveryMs = 150;
// Bounds on one round of the pump, so that a flood of input cannot hold the split.
constexpr int kMaxDropped = 1000;
constexpr int kMaxPainted = 64;

HCURSOR WaitCursor() { return LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)); }  // IDC_WAIT

}  // namespace

Text ProgressText(std::uint64_t done, std::uint64_t total, std::int64_t pieces_written) {
  std::uint64_t percent = 100;
  if (done < total) {
    // In floating point, as done * 100 could overflow; never 100 before the end.
    auto share =
        static_cast<std::uint64_t>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
    percent = share < 99 ? share : 99;
  }
  return Text(kSplitting) + Text(std::to_string(percent)) + kWritten +
         Text(std::to_string(pieces_written)) + kFiles;
}

void KeepWindowsAlive() {
  MSG message;
  // Sent messages are delivered inside every peek, whatever its filter.
  for (int i = 0; i < kMaxDropped && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT);
       ++i) {
  }
  for (int i = 0; i < kMaxPainted && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT);
       ++i)
    DispatchMessageA(&message);
}

SplitProgress::SplitProgress(MainWindow& window)
    : window_(window), status_before_(window.状态条1().GetPanelText(0)) {
  window_.SetBusy(true);
  cursor_before_ = SetCursor(WaitCursor());
}

SplitProgress::~SplitProgress() { Finish(); }

SplitWatch SplitProgress::Watch() {
  SplitWatch watch;
  watch.progress = [this](std::uint64_t done, std::uint64_t total) { Progress(done, total); };
  watch.on_piece = [this](const PieceInfo&) { pieces_written_.fetch_add(1); };
  watch.finished = [this] { Finish(); };
  return watch;
}

void SplitProgress::Progress(std::uint64_t done, std::uint64_t total) {
  // Called from inside the splitter: nothing may escape into it.
  try {
    ULONGLONG now = GetTickCount64();
    if (!shown_ || now - last_shown_ >= kShowEveryMs) {
      shown_ = true;
      last_shown_ = now;
      window_.状态条1().SetPanelText(0, ProgressText(done, total, pieces_written_.load()));
    }
    KeepWindowsAlive();
  } catch (...) {
    ReportEscapedException();
  }
}

void SplitProgress::Finish() {
  if (finished_) return;
  finished_ = true;
  // Clicks and keys that came since the last block would otherwise reach the window, or the
  // message box that follows, as if they had been meant for them.
  KeepWindowsAlive();
  window_.状态条1().SetPanelText(0, status_before_);
  window_.SetBusy(false);
  SetCursor(cursor_before_);
}

}  // namespace vevidav::ui
