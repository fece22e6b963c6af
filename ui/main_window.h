#pragma once
// The main window built from its description: the controls, painting, colours, focus and keys.
// The handlers in ui/handlers.h run on its events.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/text.h"
#include "ui/common_dlg.h"
#include "ui/controls.h"
#include "ui/drop_target.h"
#include "ui/handles.h"
#include "ui/picture.h"
#include "ui/window_description.h"

namespace vevidav::ui {

// What the window gets from the program that loads it.
struct WindowContext {
  HWND owner = nullptr;                   // the owner of a window without parent
  Text* selected_path = nullptr;          // the program's one global, which file selection writes
  std::function<void(MainWindow&)> gone;  // the window has disappeared (WM_NCDESTROY)
};

class MainWindow {
 public:
  // Steps 1 to 5 of loading: the window and its controls, the status bar laid out, the controls
  // shown, the creation handler run. The window itself is not yet shown. Nothing on failure.
  static std::unique_ptr<MainWindow> Create(const WindowDescription& description,
                                            WindowContext context);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  void Show() { ShowWindow(hwnd_, SW_SHOW); }
  HWND hwnd() const { return hwnd_; }
  // The DPI the window is laid out for (the system's at its creation), and a length of its
  // description, given at 96 DPI, at that DPI.
  int dpi() const { return dpi_; }
  int Scaled(int length) const { return MulDiv(length, dpi_, kDescribedDpi); }
  const WindowDescription& description() const { return description_; }
  bool alive() const { return hwnd_ != nullptr; }
  // While a handler works on the window's thread (a split): the wait cursor over the window, and
  // no close and no button takes effect.
  void SetBusy(bool busy) { busy_ = busy; }
  bool busy() const { return busy_; }
  // Call when a message box shown for the window has closed. The box has no owner, so the system
  // gave the activation to the next window, often another program's, which would take the
  // clerk's next keys: the window takes it back, and with it the focus where it was. Nothing while
  // the window is hidden or minimised.
  void ComeToFront();
  // Whether a drop is taken now: not while a split runs, nor while a box or the open-file dialog
  // is up (a task-modal box disables the window).
  bool TakesDrops() const { return hwnd_ && !busy_ && IsWindowEnabled(hwnd_); }

  // The window's own key handling, before the control gets the message (Tab, Shift+Tab, Escape).
  // True when the message was taken.
  bool PreTranslateMessage(const MSG& message);

  // The controls and components, under their names.
  const MainWindowControls& controls() const { return controls_; }
  StatusBar 状态条1() const { return StatusBar(controls_.状态条1); }
  ComboBox 组合框_分割行数() const { return ComboBox(controls_.组合框_分割行数); }
  EditBox 编辑框_文件路径() const { return EditBox(controls_.编辑框_文件路径); }
  DropTarget& 拖放对象() { return drop_target_; }
  CommonDlg& 通用对话框_打开() { return open_dialog_; }
  Text& SelectedPath() { return *context_.selected_path; }

 private:
  MainWindow(const WindowDescription& description, WindowContext context);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool CreateControls();
  HWND CreateControl(const ControlDescription& control, int id);
  void OnPaint();
  void OnCommand(WPARAM wparam, LPARAM lparam);
  LRESULT OnControlColour(UINT message, HDC dc, HWND control);
  void OnActivate(WPARAM wparam);
  void OnSetFocus();
  void OnDropped();
  void MoveFocus(int step);
  // The description of a visual control of this window, from the id it was created with.
  const ControlDescription* Described(HWND control) const;
  HBRUSH BrushFor(COLORREF colour);
  void Raise(EventHandler handler);

  const WindowDescription& description_;
  WindowContext context_;
  HWND hwnd_ = nullptr;
  int dpi_ = kDescribedDpi;
  MainWindowControls controls_;
  DropTarget drop_target_;
  CommonDlg open_dialog_;
  UniqueIcon icon_;
  UniqueIcon small_icon_;
  std::vector<std::pair<COLORREF, UniqueBrush>> brushes_;
  bool picture_decoded_ = false;
  std::optional<Picture> picture_;
  HWND focus_at_deactivation_ = nullptr;
  HFONT font_ = nullptr;
  bool busy_ = false;
  // A drop taken and not yet handled: the handler runs from the window's queue, after the drop
  // has returned to the program that started the drag.
  std::optional<Text> dropped_;
  TextEventHandler on_files_dropped_ = nullptr;
  Text own_selected_path_;  // when the context brings none
};

}  // namespace vevidav::ui
