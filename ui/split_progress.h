#pragma once
// The window while the split button's handler splits: the split runs on the window's own thread,
// so between read blocks the thread answers what the system sends, repaints, and shows in the
// status bar how far the split is. Mouse and keyboard input that comes meanwhile is dropped: the
// window takes no clicks or keys until the split is over.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "engine/text.h"
#include "ui/main_window.h"
#include "ui/split_command.h"

namespace vevidav::ui {

// The status bar's text during a split, e.g. "正在分割：已完成 43%，已写好 11 个文件".
Text ProgressText(std::uint64_t done, std::uint64_t total, std::int64_t pieces_written);

// Delivers the messages sent to this thread's windows and paints them; drops the thread's mouse
// and keyboard input. Posted messages stay queued.
void KeepWindowsAlive();

// From construction until Finish (or destruction): the window is busy (the wait cursor over it,
// no closing), and the watch's callbacks keep it alive and show the progress. Finish puts the
// status bar's text and the cursor back.
class SplitProgress {
 public:
  explicit SplitProgress(MainWindow& window);
  ~SplitProgress();
  SplitProgress(const SplitProgress&) = delete;
  SplitProgress& operator=(const SplitProgress&) = delete;

  // The callbacks to hand to the split; they refer to this object.
  SplitWatch Watch();
  void Finish();

 private:
  void Progress(std::uint64_t done, std::uint64_t total);

  MainWindow& window_;
  Text status_before_;
  HCURSOR cursor_before_ = nullptr;
  std::atomic<std::int64_t> pieces_written_{0};  // counted on the writer thread
  ULONGLONG last_shown_ = 0;
  bool shown_ = false;
  bool finished_ = false;
};

}  // namespace vevidav::ui
