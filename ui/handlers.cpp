#include "ui/handlers.h"

#include "engine/message.h"
#include "ui/list_check.h"
#include "ui/split_command.h"
#include "ui/split_progress.h"

namespace vevidav::ui {
namespace {

// 提示：分割后的文件保存在本程序所在的文件夹
constexpr char kNotice[] =
    "\xCC\xE1\xCA\xBE\xA3\xBA\xB7\xD6\xB8\xEE\xBA\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xB1\xA3\xB4\xE6\xD4"
    "\xDA"
    "\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0";
// 您选择的不是txt文本
constexpr char kNotTxt[] = "\xC4\xFA\xD1\xA1\xD4\xF1\xB5\xC4\xB2\xBB\xCA\xC7txt\xCE\xC4\xB1\xBE";
// 文本文档(*.txt)|*.txt|
constexpr char kTxtFilter[] = "\xCE\xC4\xB1\xBE\xCE\xC4\xB5\xB5(*.txt)|*.txt|";

// A warning of the window's; when it closes, the window is in front again.
void Warn(MainWindow& window, const char* message) {
  ShowMessage(message, kStyleExclamation);
  window.ComeToFront();
}

}  // namespace

bool PassesTxtTest(const Text& name) {
  return CompareText(ToLowerCase(TextRight(name, 3)), "txt") == 0;
}

void MainWindowCreated(MainWindow& window) {
  window.拖放对象().Register(window.hwnd());
  window.状态条1().SetPanelText(0, kNotice);
  RecoverRunDirectory();
}

void MainWindowDestroying(MainWindow& window) { window.拖放对象().Unregister(window.hwnd()); }

void SplitClicked(MainWindow& window) {
  Text path = window.编辑框_文件路径().GetText();
  Text count = window.组合框_分割行数().GetText();
  {
    SplitProgress progress(window);
    // A list the split would not cut as asked is refused before anything is written, in place
    // of a 分割完成 that would not be true.
    ListStart start = ListStart::kSplittable;
    if (CompareText(path, Text()) != 0)
      start = CheckListStart(PathFromText(path), KeepWindowsAlive);
    if (start == ListStart::kSplittable) {
      SplitCommand(path, count, progress.Watch());
    } else {
      progress.Finish();
      ShowMessage(ListRefusal(start, path), kStyleExclamation);
    }
  }
  // The split ends with its box, whatever happened.
  window.ComeToFront();
}

void SelectFileClicked(MainWindow& window) {
  window.编辑框_文件路径().SetText(Text());
  CommonDlg& dialog = window.通用对话框_打开();
  dialog.SetKind(0);
  dialog.SetFilter(kTxtFilter);
  // The whole filter text as the default extension, as the program always handed it over.
  dialog.SetDefaultExtension(kTxtFilter);
  if (!dialog.Open()) return;
  window.SelectedPath() = dialog.FileName();
  if (!PassesTxtTest(window.SelectedPath())) {
    Warn(window, kNotTxt);
    return;
  }
  window.编辑框_文件路径().SetText(window.SelectedPath());
}

void FilesDropped(MainWindow& window, const Text& dropped) {
  if (!PassesTxtTest(dropped)) {
    Warn(window, kNotTxt);
    return;
  }
  window.SelectedPath() = dropped;
  window.编辑框_文件路径().SetText(window.SelectedPath());
}

}  // namespace vevidav::ui
