#pragma once
// Thin wrappers over the platform controls whose messages need casts: each holds the control's
// window and nothing else, so a copy is as good as the original.
#include <windows.h>

#include "engine/text.h"

namespace vevidav::ui {

class ControlWindow {
 public:
  explicit ControlWindow(HWND hwnd) : hwnd_(hwnd) {}
  HWND hwnd() const { return hwnd_; }

 protected:
  HWND hwnd_;
};

class EditBox : public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  // What the box shows now.
  Text GetText() const;
  // The box shows a copy of `text` (an absent text empties it).
  void SetText(const Text& text) const;
};

class ComboBox : public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  void AddItem(const char* item) const;
  void Select(int index) const;
  // The text of the selected item; empty when none is selected.
  Text GetText() const;
  // The drop-down list, which asks the box's parent for its colours on its own.
  HWND List() const;
};

class StatusBar : public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  // One panel that runs to the bar's right end, with an empty text.
  void SetOnePanel() const;
  // What a panel shows; empty for an index outside the panels.
  Text GetPanelText(int index) const;
  // A panel's text; an index outside the panels changes nothing.
  void SetPanelText(int index, const Text& text) const;
  // Docks the bar again to the bottom of its parent's client area, at full width.
  void LayOut() const;
};

}  // namespace vevidav::ui
