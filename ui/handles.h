#pragma once
// One move-only owner per kind of system handle, and scopes for the calls that come in pairs.
#include <windows.h>

#include "engine/unique_handle.h"

namespace vevidav::ui {

inline void CloseWindowHandle(HWND h) { DestroyWindow(h); }
inline void CloseGdiObject(HGDIOBJ h) { DeleteObject(h); }
inline void CloseIconHandle(HICON h) { DestroyIcon(h); }
inline void CloseDcHandle(HDC h) { DeleteDC(h); }

using UniqueWindow = UniqueHandle<NullEmptyTraits<HWND, CloseWindowHandle>>;
using UniqueBrush = UniqueHandle<NullEmptyTraits<HBRUSH, CloseGdiObject>>;
using UniqueBitmap = UniqueHandle<NullEmptyTraits<HBITMAP, CloseGdiObject>>;
using UniqueIcon = UniqueHandle<NullEmptyTraits<HICON, CloseIconHandle>>;
using UniqueDc = UniqueHandle<NullEmptyTraits<HDC, CloseDcHandle>>;

// BeginPaint ... EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() { EndPaint(hwnd_, &paint_); }
  HDC dc() const { return dc_; }
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND hwnd_;
  HDC dc_;
  PAINTSTRUCT paint_{};
};

// SelectObject, and the old object put back at the end of the scope.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
  ~SelectScope() { SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace vevidav::ui
