/*
 * Builds and runs the main window from a WindowDescription. Create registers the class once, then
 * makes the window at the system DPI, centres it, sets its icons and font, creates each described
 * control in order with ids counting up from kFirstControlId, and raises on_create. WindowProc
 * binds the object to its window through GWLP_USERDATA at WM_NCCREATE and passes messages to
 * HandleMessage. HandleMessage turns clicks, colours, focus, paint and posted drops into calls of
 * the described handlers, each run through RunHandler. While busy_ is set, clicks and closing are
 * refused and the cursor shows the wait shape.
 */
#include "ui/main_window.h"

#include <commctrl.h>

#include "ui/handler_failure.h"
#include "ui/label.h"

namespace vevidav::ui {
namespace {

constexpr char kMainWindowClass[] = "VevidavMainWindow";
// A control's id is this value plus its index in description.controls, which is how Described
// finds a control's description from its id.
constexpr int kFirstControlId = 100;
// Posted by a drop: run the drop's handler.
constexpr UINT kDroppedMessage = WM_APP + 1;

HMODULE Module() { return GetModuleHandleA(nullptr); }

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int LineHeight(HWND control, HFONT font) {
  // The control's own DC, with the font selected, gives the pixel height of one line of text.
  HDC dc = GetDC(control);
  TEXTMETRICA metrics{};
  {
    SelectScope select(dc, font);
    GetTextMetricsA(dc, &metrics);
  }
  ReleaseDC(control, dc);
  return metrics.tmHeight;
}

// GetKeyState sets the high bit, which makes the short negative, while the key is down.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

// The system's DPI, which the manifest's system awareness lets the program see as it is: 96 at
// 100 %, 144 at 150 %.
int SystemDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // When the screen cannot be queried, kDescribedDpi is used instead.
  return dpi > 0 ? dpi : kDescribedDpi;
}

}  // namespace

MainWindow::MainWindow(const WindowDescription& description, WindowContext context)
    : description_(description), context_(std::move(context)) {
  // selected_path therefore always points somewhere: at the context's text, or else at the
  // window's own.
  if (!context_.selected_path) context_.selected_path = &own_selected_path_;
}

MainWindow::~MainWindow() {
  // Destroying a window that still exists sends WM_DESTROY and WM_NCDESTROY to WindowProc while
  // the object's members are still alive.
  if (hwnd_) DestroyWindow(hwnd_);
}

std::unique_ptr<MainWindow> MainWindow::Create(const WindowDescription& description,
                                               WindowContext context) {
  // Registration and the common-control setup run once per process; if registration failed, every
  // later Create returns null.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = Module();
    window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    window_class.lpszClassName = kMainWindowClass;
    return RegisterClassExA(&window_class) != 0;
  }();
  if (!registered) return nullptr;

  // The object exists before its window, so that WM_NCCREATE can store the pointer passed as the
  // creation parameter.
  std::unique_ptr<MainWindow> window(new MainWindow(description, std::move(context)));
  // The DPI is read before any size is scaled; the controls and the picture are scaled with it
  // too.
  window->dpi_ = SystemDpi();
  const int width = window->Scaled(description.width);
  const int height = window->Scaled(description.height);
  // Centred on the primary screen; the stored place is not used.
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND hwnd = CreateWindowExA(description.ex_style, kMainWindowClass, description.title,
                              description.style, left, top, width, height, window->context_.owner,
                              nullptr, Module(), window.get());
  if (!hwnd) return nullptr;
  RECT outer;
  GetWindowRect(hwnd, &outer);
  // If the created window's outer size differs from the scaled description, it is set again at the
  // centred place.
  if (outer.right - outer.left != width || outer.bottom - outer.top != height)
    SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (description.icon_id) {
    // The icon holds an image for each size the system uses: the large and the small icon each
    // take their own, unscaled.
    auto load = [&](int width, int height) {
      return static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(description.icon_id),
                                           IMAGE_ICON, width, height, 0));
    };
    // The icons are held in owners, so they live as long as the window that shows them.
    window->icon_.reset(load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    window->small_icon_.reset(load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window->icon_.get()));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->small_icon_.get()));
  }
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);

  if (!window->CreateControls()) return nullptr;  // the destructor destroys the window
  // The status bar is docked once every control exists, before any control is shown.
  window->状态条1().LayOut();
  for (const ControlDescription& control : description.controls)
    if (control.slot) ShowWindow(window->controls_.*control.slot, SW_SHOW);
  window->Raise(description.on_create);
  return window;
}

bool MainWindow::CreateControls() {
  // The id advances for every description, the dialog and the drop target included, so each id
  // matches its description's index.
  int id = kFirstControlId;
  for (const ControlDescription& control : description_.controls) {
    switch (control.kind) {
      case ControlKind::kCommonDlg:
        // The dialog and the drop target are not windows: they are set up in members and take no
        // slot.
        open_dialog_ = CommonDlg(hwnd_);
        break;
      case ControlKind::kDropTarget:
        drop_target_.accept_text = control.accept_text;
        drop_target_.accept_html = control.accept_html;
        drop_target_.accept_url = control.accept_url;
        drop_target_.accept_files = control.accept_files;
        // Drops are refused while TakesDrops says no; the callback is asked at each drag move and
        // at the drop.
        drop_target_.taking = [this] { return TakesDrops(); };
        if (control.on_files_dropped) {
          // The program that started the drag (Explorer) waits until the drop returns, so the
          // handler, and any box it shows, runs later from the window's queue. A later drop
          // before then replaces the earlier one, as it would in the path box.
          on_files_dropped_ = control.on_files_dropped;
          drop_target_.files_dropped = [this](const Text& dropped) {
            // Only the first pending drop posts a message; later ones overwrite dropped_, and
            // OnDropped handles the latest one once.
            if (!dropped_) PostMessageA(hwnd_, kDroppedMessage, 0, 0);
            dropped_ = dropped;
          };
        }
        break;
      default:
        // A windowed control without a slot, or one that fails to create, makes Create fail.
        if (!control.slot) return false;
        controls_.*control.slot = CreateControl(control, id);
        if (!(controls_.*control.slot)) return false;
        break;
    }
    ++id;
  }
  return true;
}

HWND MainWindow::CreateControl(const ControlDescription& control, int id) {
  const char* window_class = nullptr;
  switch (control.kind) {
    case ControlKind::kEditBox:
      window_class = "EDIT";
      break;
    case ControlKind::kLabel:
      window_class = LabelClassName();
      break;
    case ControlKind::kButton:
      window_class = "BUTTON";
      break;
    case ControlKind::kComboBox:
      window_class = "COMBOBOX";
      break;
    case ControlKind::kStatusBar:
      window_class = STATUSCLASSNAMEA;
      break;
    default:
      // The dialog, the drop target and any other kind make no window here.
      return nullptr;
  }
  HWND hwnd =
      CreateWindowExA(0, window_class, control.text, control.style, Scaled(control.left),
                      Scaled(control.top), Scaled(control.width), Scaled(control.height), hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Module(), nullptr);
  if (!hwnd) return nullptr;
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);

  switch (control.kind) {
    case ControlKind::kEditBox:
      // A limit of 0 lifts the edit box's default limit on text length.
      SendMessageA(hwnd, EM_LIMITTEXT, 0, 0);
      // Puts the caret at the start, with nothing selected.
      SendMessageA(hwnd, EM_SETSEL, 0, 0);
      if (!(control.style & ES_MULTILINE)) {
        // Never lower than a line of its font and the edges.
        int least = LineHeight(hwnd, GuiFont()) + 2 * GetSystemMetrics(SM_CYEDGE);
        if (Scaled(control.height) < least)
          SetWindowPos(hwnd, nullptr, 0, 0, Scaled(control.width), least,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case ControlKind::kComboBox: {
      ComboBox combo(hwnd);
      for (const char* item : control.items) combo.AddItem(item);
      LRESULT item_height = SendMessageA(hwnd, CB_GETITEMHEIGHT, 0, 0);
      // Index 0 is the drop-down list's items, which each get one pixel more than the system's
      // height.
      if (item_height != CB_ERR) SendMessageA(hwnd, CB_SETITEMHEIGHT, 0, item_height + 1);
      combo.Select(control.selected);
      break;
    }
    case ControlKind::kStatusBar:
      StatusBar(hwnd).SetOnePanel();
      break;
    default:
      break;
  }
  return hwnd;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MainWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    // The creation parameter is the MainWindow passed by Create; messages that come before
    // WM_NCCREATE find no pointer and go to DefWindowProcA.
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcA(hwnd, message, wparam, lparam);
  // The last message: the stored pointer and hwnd_ are cleared before the gone handler runs, so
  // nothing after this reaches the object through this window.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    if (self->context_.gone) RunHandler([&] { self->context_.gone(*self); });
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }
  // No exception from a handler crosses the window procedure into the system.
  try {
    return self->HandleMessage(message, wparam, lparam);
  } catch (...) {
    ReportEscapedException();
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      状态条1().LayOut();
      return 0;
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_SETCURSOR:
      // Outside a split, DefWindowProcA sets the class cursor.
      if (!busy_) break;
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
      return TRUE;
    case WM_CLOSE:
      // Sent while a split runs (the system, another program): the split goes on to its end.
      if (busy_) return 0;
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      return OnControlColour(message, reinterpret_cast<HDC>(wparam),
                             reinterpret_cast<HWND>(lparam));
    case WM_ACTIVATE:
      OnActivate(wparam);
      // After the focus is noted, DefWindowProcA still handles the activation, which gives the
      // window the focus and so reaches OnSetFocus.
      break;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_DESTROY:
      Raise(description_.on_destroy);
      return 0;
    case WM_SETFONT:
      // The font is only recorded, so that WM_GETFONT can answer; each control was sent the GUI
      // font itself.
      font_ = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case kDroppedMessage:
      OnDropped();
      return 0;
  }
  return DefWindowProcA(hwnd_, message, wparam, lparam);
}

void MainWindow::OnPaint() {
  PaintScope paint(hwnd_);
  if (!picture_decoded_) {
    // One attempt: the picture is part of the executable and does not change.
    picture_decoded_ = true;
    if (description_.picture_id)
      picture_ = DecodePictureResource(Module(), description_.picture_id, dpi_);
  }
  if (picture_) {
    RECT client;
    GetClientRect(hwnd_, &client);
    // Tiles against the whole client rectangle, with the area to repaint also passed.
    DrawTiled(paint.dc(), *picture_, client, paint.area());
  } else {
    FillRect(paint.dc(), &paint.area(), GetSysColorBrush(COLOR_BTNFACE));
  }
}

void MainWindow::OnCommand(WPARAM wparam, LPARAM lparam) {
  // A click sent to a button while the window is busy (from another program) starts nothing.
  if (busy_ || HIWORD(wparam) != BN_CLICKED || !lparam) return;
  // Described returns null for any window that is not one of the described controls.
  const ControlDescription* control = Described(reinterpret_cast<HWND>(lparam));
  if (control && control->on_click) Raise(control->on_click);
}

LRESULT MainWindow::OnControlColour(UINT message, HDC dc, HWND control) {
  // The drop-down list of the line-count box speaks for the box.
  if (message == WM_CTLCOLORLISTBOX && control && control == 组合框_分割行数().List())
    control = controls_.组合框_分割行数;
  const ControlDescription* described = Described(control);
  if (!described || !described->colours)
    return DefWindowProcA(hwnd_, message, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(control));
  SetTextColor(dc, described->colours->text);
  SetBkColor(dc, described->colours->back);
  // brushes_ owns the returned brush, which lives as long as the window.
  return reinterpret_cast<LRESULT>(BrushFor(described->colours->back));
}

void MainWindow::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) != WA_INACTIVE) return;
  HWND focus = GetFocus();
  // Only a child of this window is remembered.
  if (focus && IsChild(hwnd_, focus)) focus_at_deactivation_ = focus;
}

void MainWindow::OnSetFocus() {
  HWND target = focus_at_deactivation_;
  if (!target || !IsChild(hwnd_, target)) {
    // With no remembered child, the first control of the focus cycle gets the focus; if that slot
    // is empty, the focus is left where it is.
    target = description_.focus_cycle.empty() ? nullptr : controls_.*description_.focus_cycle[0];
  }
  if (target) SetFocus(target);
}

void MainWindow::OnDropped() {
  if (!dropped_) return;
  // The pending text is taken and cleared before the handler runs, so a drop made while the
  // handler's box is open posts a new message and is handled afresh.
  Text dropped = std::move(*dropped_);
  dropped_.reset();
  if (on_files_dropped_ && !RunHandler([&] { on_files_dropped_(*this, dropped); })) ComeToFront();
}

void MainWindow::ComeToFront() {
  // Does nothing for a window that is gone, hidden or minimized.
  if (!hwnd_ || !IsWindowVisible(hwnd_) || IsIconic(hwnd_)) return;
  SetForegroundWindow(hwnd_);
}

bool MainWindow::PreTranslateMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN || !hwnd_) return false;
  // Only keys aimed at this window or one of its controls are handled; true means the key was
  // handled here.
  if (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd)) return false;
  bool control = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
  switch (message.wParam) {
    case VK_TAB:
      // Ctrl+Tab and Alt+Tab are left to their usual handling.
      if (control || alt) return false;
      MoveFocus(shift ? -1 : 1);
      return true;
    case VK_ESCAPE:
      if (control || shift || alt) return false;
      // Escape closes the window through WM_CLOSE, which HandleMessage ignores while busy.
      SendMessageA(hwnd_, WM_CLOSE, 0, 0);
      return true;
  }
  return false;
}

void MainWindow::MoveFocus(int step) {
  std::vector<HWND> cycle;
  for (ControlSlot slot : description_.focus_cycle) {
    // Controls that are missing, hidden, disabled or without WS_TABSTOP are left out of this turn.
    HWND control = controls_.*slot;
    if (control && IsWindowVisible(control) && IsWindowEnabled(control) &&
        (GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP))
      cycle.push_back(control);
  }
  if (cycle.empty()) return;
  int count = static_cast<int>(cycle.size());
  HWND focus = GetFocus();
  int current = -1;
  for (int i = 0; i < count; ++i)
    if (focus && (cycle[i] == focus || IsChild(cycle[i], focus))) current = i;
  // With three controls, a forward step from index 2 gives (2 + 1 + 3) % 3 = 0, and a backward
  // step from 0 gives (0 - 1 + 3) % 3 = 2; with none focused, Tab starts at the first and
  // Shift+Tab at the last.
  int next = current < 0 ? (step > 0 ? 0 : count - 1) : (current + step + count) % count;
  SetFocus(cycle[next]);
}

const ControlDescription* MainWindow::Described(HWND control) const {
  // Only direct children of this window can be described controls.
  if (!control || GetParent(control) != hwnd_) return nullptr;
  // An id below kFirstControlId wraps to a very large index and fails the size test below.
  std::size_t index = static_cast<std::size_t>(GetDlgCtrlID(control) - kFirstControlId);
  if (index >= description_.controls.size()) return nullptr;
  const ControlDescription& described = description_.controls[index];
  // The window stored in that slot must also be this one, so a different child with a matching id
  // is not taken.
  return described.slot && controls_.*described.slot == control ? &described : nullptr;
}

HBRUSH MainWindow::BrushFor(COLORREF colour) {
  // A linear search: one brush per distinct colour, created on first use and kept for the window's
  // life.
  for (auto& [known, brush] : brushes_)
    if (known == colour) return brush.get();
  brushes_.emplace_back(colour, UniqueBrush(CreateSolidBrush(colour)));
  return brushes_.back().second.get();
}

// An empty handler does nothing.
void MainWindow::Raise(EventHandler handler) {
  // The box that reports what escaped a handler is one of the window's boxes too.
  if (handler && !RunHandler([&] { handler(*this); })) ComeToFront();
}

}  // namespace vevidav::ui
