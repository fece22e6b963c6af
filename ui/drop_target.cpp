/*
 * Implements a COM drop target that OLE calls while something is dragged over the registered
 * window. DragEnter decides once per drag whether it is wanted, from the formats the data object
 * offers and the accept switches, and keeps that in drag_accepted_. DragOver and Drop reuse that
 * decision and ask the taking callback again each time. On a drop, a CF_HDROP file list is read
 * into one text and handed to files_dropped. DragEnter, DragOver and Drop catch what escapes,
 * report it and return E_UNEXPECTED.
 */
#include "ui/drop_target.h"

#include <shellapi.h>

#include <vector>

#include "ui/handler_failure.h"

namespace vevidav::ui {
namespace {

// Asks for the format's content in global memory, at any index (-1); every format here is asked
// for only in that medium.
FORMATETC GlobalFormat(CLIPFORMAT format) {
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Only S_OK counts; S_FALSE or an error means the format is not offered.
bool Offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC wanted = GlobalFormat(format);
  return data->QueryGetData(&wanted) == S_OK;
}

// A medium that IDataObject::GetData filled, released however the drop ends.
class StorageMedium {
 public:
  StorageMedium() = default;
  StorageMedium(const StorageMedium&) = delete;
  StorageMedium& operator=(const StorageMedium&) = delete;
  ~StorageMedium() { ReleaseStgMedium(&medium_); }
  STGMEDIUM* get() { return &medium_; }

 private:
  STGMEDIUM medium_{};  // TYMED_NULL: nothing to release
};

}  // namespace

DropTarget::~DropTarget() {
  if (window_) RevokeDragDrop(window_);
}

bool DropTarget::Register(HWND window) {
  // One registration at a time: a second call leaves the first one in place and returns false.
  if (window_) return false;
  if (FAILED(RegisterDragDrop(window, this))) return false;
  window_ = window;
  return true;
}

void DropTarget::Unregister(HWND) {
  if (!window_) return;
  RevokeDragDrop(window_);
  window_ = nullptr;
}

HRESULT DropTarget::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() { return ++references_; }
// The count never falls below 1 and nothing is deleted here, since the window owns the object; a
// last Release returns 1 rather than 0.
ULONG DropTarget::Release() { return references_ > 1 ? --references_ : 1; }

bool DropTarget::Accepts(IDataObject* data) const {
  if (!data) return false;
  if (accept_files && Offers(data, CF_HDROP)) return true;
  if (accept_text && Offers(data, CF_TEXT)) return true;
  // RegisterClipboardFormatA returns the same id for the same name on each call, so asking again
  // at each drag finds the format the source registered.
  if (accept_html && Offers(data, static_cast<CLIPFORMAT>(RegisterClipboardFormatA("HTML Format"))))
    return true;
  if (accept_url &&
      Offers(data, static_cast<CLIPFORMAT>(RegisterClipboardFormatA("UniformResourceLocator"))))
    return true;
  return false;
}

// Copy when the source allows it. Never a move: a drop must leave the dropped items alone.
DWORD DropTarget::EffectFor(DWORD allowed) {
  if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  try {
    // Decided once per drag, because DragOver is not given the data object.
    drag_accepted_ = Accepts(data);
    if (effect) *effect = drag_accepted_ && Taking() ? EffectFor(*effect) : DROPEFFECT_NONE;
    return S_OK;
  } catch (...) {
    ReportEscapedException();
    return E_UNEXPECTED;
  }
}

HRESULT DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  try {
    // Asked again at every move: a split may have started, or a box come up, since the drag came
    // in.
    if (effect) *effect = drag_accepted_ && Taking() ? EffectFor(*effect) : DROPEFFECT_NONE;
    return S_OK;
  } catch (...) {
    ReportEscapedException();
    return E_UNEXPECTED;
  }
}

HRESULT DropTarget::DragLeave() {
  drag_accepted_ = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  try {
    // A drop that had no accepted DragEnter, or that comes once taking has turned false, reports
    // no effect and reads nothing.
    bool accepted = drag_accepted_ && data && Taking();
    drag_accepted_ = false;
    if (effect) *effect = accepted ? EffectFor(*effect) : DROPEFFECT_NONE;
    // Only file lists are read; a text, HTML or URL drop is shown as accepted but hands nothing
    // on.
    if (!accepted || !accept_files) return S_OK;
    FORMATETC wanted = GlobalFormat(CF_HDROP);
    StorageMedium medium;
    if (data->GetData(&wanted, medium.get()) != S_OK) return S_OK;
    // The source may answer with another medium; only a non-null global handle is read as an
    // HDROP.
    if (medium.get()->tymed == TYMED_HGLOBAL && medium.get()->hGlobal) {
      Text dropped = DroppedText(static_cast<HDROP>(medium.get()->hGlobal));
      if (files_dropped) files_dropped(dropped);
    }
    return S_OK;
  } catch (...) {
    ReportEscapedException();
    return E_UNEXPECTED;
  }
}

Text DroppedText(HDROP drop) {
  // An index of 0xFFFFFFFF asks for the number of files rather than a name.
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  Text dropped;
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call returns the name's length without its terminating zero, hence the
    // length + 1 for the buffer.
    UINT length = DragQueryFileA(drop, i, nullptr, 0);
    std::vector<char> name(length + 1);
    DragQueryFileA(drop, i, name.data(), length + 1);
    dropped += Text(name.data());
    // One file gives its bare path; with two or more, each path, the last one included, ends in CR
    // LF: files a and b give "a\r\nb\r\n".
    if (count > 1) dropped += "\r\n";
  }
  return dropped;
}

}  // namespace vevidav::ui
