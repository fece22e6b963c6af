/*
 * Thin wrappers over control handles that set and read text through window messages, as ANSI Text.
 * A missing selection, an empty control or an out-of-range panel gives an empty Text, and setting
 * an out-of-range panel does nothing.
 */
#include "ui/controls.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

namespace vevidav::ui {

Text EditBox::GetText() const {
  int length = GetWindowTextLengthA(hwnd_);
  if (length <= 0) return {};
  // One extra byte for the terminator that GetWindowTextA writes.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  length = GetWindowTextA(hwnd_, text.data(), length + 1);
  // Trims to the count actually copied, which can be shorter than the length first reported.
  text.resize(static_cast<std::size_t>(length));
  return Text(std::string_view(text));
}

void EditBox::SetText(const Text& text) const { SetWindowTextA(hwnd_, text.c_str()); }

void ComboBox::AddItem(const char* item) const {
  SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

void ComboBox::Select(int index) const {
  SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

Text ComboBox::GetText() const {
  LRESULT selected = SendMessageA(hwnd_, CB_GETCURSEL, 0, 0);
  // With no selected item the text is empty, not the edit part's text.
  if (selected == CB_ERR) return {};
  LRESULT length = SendMessageA(hwnd_, CB_GETLBTEXTLEN, selected, 0);
  if (length == CB_ERR || length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  length = SendMessageA(hwnd_, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
  if (length == CB_ERR) return {};
  text.resize(static_cast<std::size_t>(length));
  return Text(std::string_view(text));
}

HWND ComboBox::List() const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // A null handle or a failed query gives nullptr.
  return hwnd_ && GetComboBoxInfo(hwnd_, &info) ? info.hwndList : nullptr;
}

void StatusBar::SetOnePanel() const {
  // A right edge of -1 stretches the one panel to the bar's right edge.
  int right_edges[] = {-1};
  SendMessageA(hwnd_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(right_edges));
  SendMessageA(hwnd_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
}

Text StatusBar::GetPanelText(int index) const {
  auto panels = static_cast<int>(SendMessageA(hwnd_, SB_GETPARTS, 0, 0));
  if (index < 0 || index >= panels) return {};
  // Read as UTF-16 and converted here: Wine's SB_GETTEXTLENGTHA counts characters, not the bytes
  // that SB_GETTEXTA then writes.
  auto length = LOWORD(SendMessageW(hwnd_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(index), 0));
  if (length == 0) return {};
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(hwnd_, SB_GETTEXTW, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(wide.data()));
  // Cuts at the first zero so the conversion does not take the padding.
  wide.resize(wcsnlen(wide.c_str(), wide.size()));
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                  nullptr, nullptr);
  // A text that cannot be converted reads as empty.
  if (bytes <= 0) return {};
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes,
                      nullptr, nullptr);
  return Text(std::string_view(text));
}

void StatusBar::SetPanelText(int index, const Text& text) const {
  auto panels = static_cast<int>(SendMessageA(hwnd_, SB_GETPARTS, 0, 0));
  if (index < 0 || index >= panels) return;
  SendMessageA(hwnd_, SB_SETTEXTA, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.c_str()));
}

void StatusBar::LayOut() const {
  // A status bar places itself along its parent when it gets WM_SIZE, so a zero size is enough.
  if (hwnd_) SendMessageA(hwnd_, WM_SIZE, 0, 0);
}

}  // namespace vevidav::ui
