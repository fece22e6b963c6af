#pragma once
// A window as data: its settings and its controls with their places, settings, contents and event
// bindings. The main window's description is in ui/main_window_description.cpp; LoadWindow builds
// from it.
#include <windows.h>

#include <span>
#include <string_view>

#include "engine/text.h"

namespace vevidav::ui {

class MainWindow;
using EventHandler = void (*)(MainWindow& window);
using TextEventHandler = void (*)(MainWindow& window, const Text& text);

enum class ControlKind {
  kEditBox,
  kLabel,
  kButton,
  kComboBox,
  kStatusBar,
  kCommonDlg,
  kDropTarget
};

struct Colours {
  COLORREF text = RGB(0, 0, 0);
  COLORREF back = RGB(255, 255, 255);
};

// The platform windows of the main window's visual controls, each under the control's name.
struct MainWindowControls {
  HWND 状态条1 = nullptr;
  HWND 标签_分割行数 = nullptr;
  HWND 编辑框_特别说明 = nullptr;
  HWND 组合框_分割行数 = nullptr;
  HWND 按钮_选择文本 = nullptr;
  HWND 按钮_分割文本 = nullptr;
  HWND 编辑框_文件路径 = nullptr;
  HWND 标签_文本路径 = nullptr;
};
// Where the window keeps a visual control.
using ControlSlot = HWND MainWindowControls::*;

struct ControlDescription {
  std::string_view name;  // UTF-8, the control's name in the system
  ControlKind kind;
  ControlSlot slot = nullptr;  // a visual control: where the window keeps it
  int left = 0, top = 0, width = 0, height = 0;
  DWORD style = 0;        // WS_CHILD and the kind's own bits; visibility is the loader's
  const char* text = "";  // code page 936
  std::span<const char* const> items = {};
  int selected = -1;
  const Colours* colours = nullptr;  // answered to WM_CTLCOLOR*; none leaves the system's
  EventHandler on_click = nullptr;
  // DropTarget: the kinds of dragged data it takes, and its event.
  bool accept_text = false, accept_html = false, accept_url = false, accept_files = false;
  TextEventHandler on_files_dropped = nullptr;
};

// Places and sizes in a description are for 96 DPI (100 %); the window scales them to the
// system's DPI.
inline constexpr int kDescribedDpi = 96;

struct WindowDescription {
  std::string_view name;
  const char* title;  // code page 936
  int left, top;      // stored, but a window is centred on the primary screen
  int width, height;  // outer size
  DWORD style, ex_style;
  bool visible;
  int icon_id;     // RT_ICON group in the executable, 0 for none
  int picture_id;  // RCDATA JPEG tiled as the background, 0 for none
  std::span<const ControlDescription> controls;
  std::span<const ControlSlot> focus_cycle;  // in Tab order
  EventHandler on_create = nullptr;
  EventHandler on_destroy = nullptr;
};

// The program's window descriptions (one: the main window).
std::span<const WindowDescription> WindowDescriptions();

// The name of the main window's description, by which the shell loads it.
inline constexpr std::string_view 主窗口 = "主窗口";

}  // namespace vevidav::ui
