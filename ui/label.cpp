/*
 * Registers and runs a small label window class. LabelClassName registers the class on its first
 * call and returns the name for CreateWindowEx. LabelProc paints the window text on one line,
 * vertically centred, over the button-face colour. An exception from painting is reported, and the
 * message then goes to DefWindowProcA.
 */
#include "ui/label.h"

#include <string>

#include "ui/handler_failure.h"
#include "ui/handles.h"

namespace vevidav::ui {
namespace {

constexpr char kLabelClass[] = "VevidavLabel";

void PaintLabel(HWND hwnd) {
  PaintScope paint(hwnd);
  FillRect(paint.dc(), &paint.area(), GetSysColorBrush(COLOR_BTNFACE));
  int length = GetWindowTextLengthA(hwnd);
  // An empty text leaves only the background, which is already filled.
  if (length <= 0) return;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  // The length the copy actually returned is used, in case the text shrank between the two calls.
  length = GetWindowTextA(hwnd, text.data(), length + 1);
  RECT client;
  GetClientRect(hwnd, &client);
  SelectScope font(paint.dc(), GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(paint.dc(), TRANSPARENT);
  SetTextColor(paint.dc(), RGB(0, 0, 0));
  DrawTextA(paint.dc(), text.c_str(), length, &client,
            DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    switch (message) {
      case WM_PAINT:
        PaintLabel(hwnd);
        return 0;
      case WM_ERASEBKGND:
        return 1;       // the paint fills everything it draws
      case WM_SETFONT:  // kept to be answered; the label always paints in the default GUI font
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wparam));
        return 0;
      case WM_GETFONT:
        return GetWindowLongPtrA(hwnd, GWLP_USERDATA);
      case WM_SETTEXT: {
        LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
        // The new text shows only after a paint, so the whole client area is invalidated; no erase
        // is asked, because the paint fills the background itself.
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
      }
    }
  } catch (...) {
    ReportEscapedException();
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

const char* LabelClassName() {
  // A function-local static: the class is registered on the first call only, a failed registration
  // is not retried, and the name is returned either way.
  static const bool registered = [] {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = LabelProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    window_class.lpszClassName = kLabelClass;
    return RegisterClassExA(&window_class) != 0;
  }();
  (void)registered;
  return kLabelClass;
}

}  // namespace vevidav::ui
