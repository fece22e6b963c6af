/*
 * Test helpers that drive a shown main window from its own thread. Pump drains the queue through
 * the window's key handling, and PressKey and the tests build on it. MainWindowTest owns a hidden
 * owner window that lives from SetUp to TearDown, with the main window created under it by Open.
 * The dialog helpers find a dialog of this process, read it and post a button press. NewFileData
 * and NewTextData build minimal IDataObject sources whose media can count their own release.
 */
#include "tests/ui/ui_testing.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <thread>

#include "tests/support/support.h"

namespace vevidav::testing {

// Drains at least once even when `time` is zero, then keeps draining until the deadline, sleeping
// only until new input or the time left runs out.
void Pump(ui::MainWindow* window, std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Messages the window's PreTranslateMessage takes are neither translated nor dispatched; the
      // alive check keeps a destroyed window out of this path.
      if (window && window->alive() && window->PreTranslateMessage(message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() > 0)
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
  } while (std::chrono::steady_clock::now() < end);
}

void PressKey(ui::MainWindow* window, WORD key, bool shift) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // Only Shift is changed and it is put back afterwards, so a shifted press does not leak into
  // later keys.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  // Pumping between down and up lets TranslateMessage make the character message from the down
  // message before the up arrives.
  Pump(window);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
  Pump(window);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

RECT PlaceInParent(HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void MainWindowTest::SetUp() {
  owner_ = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
}

void MainWindowTest::TearDown() {
  // The main window goes before its owner, and the short pump lets the destruction messages run.
  window_.reset();
  DestroyWindow(owner_);
  Pump(nullptr, std::chrono::milliseconds(10));
}

void MainWindowTest::Open(const ui::WindowDescription* description) {
  ui::WindowContext context;
  context.owner = owner_;
  context.selected_path = &selected_path_;
  // Sets gone_ when the window reports it has gone.
  context.gone = [this](ui::MainWindow&) { gone_ = true; };
  window_ =
      ui::MainWindow::Create(description ? *description : ui::WindowDescriptions()[0], context);
  // On failure this returns only from Open, so the test body goes on unless it checks for a fatal
  // failure.
  ASSERT_TRUE(window_);
  window_->Show();
  SetForegroundWindow(window_->hwnd());
  Pump(window_.get());
}

namespace {

bool IsDialog(HWND window, bool file_dialog_only) {
  // With `file_dialog_only`, only a dialog that has a control with id 0x47C counts.
  return WindowClass(window) == "#32770" && (!file_dialog_only || GetDlgItem(window, 0x47C));
}

// The edit inside the name field (a ComboBoxEx32 holding a ComboBox holding an Edit, all 0x47C).
HWND NameEdit(HWND dialog) {
  HWND field = GetDlgItem(dialog, 0x47C);
  // Walks down the first child at each level and returns an Edit found directly under the current
  // window; if there is none, it returns the field itself, which may be null.
  for (HWND inner = field; inner;) {
    if (WindowClass(inner) == "Edit") return inner;
    HWND next = FindWindowExA(inner, nullptr, nullptr, nullptr);
    HWND edit = FindWindowExA(inner, nullptr, "Edit", nullptr);
    if (edit) return edit;
    inner = next;
  }
  return field;
}

}  // namespace

SeenDialog AnswerOpenDialog(const std::string& name, std::chrono::milliseconds timeout) {
  SeenDialog seen;
  HWND dialog = WaitForTopWindow(
      GetCurrentProcessId(), [](HWND window) { return IsDialog(window, true); },
      "the open-file dialog", timeout);
  if (!dialog) return seen;
  // Visible is not yet settled: read the fields once the dialog's thread runs its modal loop,
  // which it enters only after it has filled them.
  DWORD_PTR answer = 0;
  // SendMessageTimeout returns only after the dialog's thread has handled the message, which
  // proves that thread is pumping.
  if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                           static_cast<UINT>(timeout.count()), &answer)) {
    ADD_FAILURE() << "the open-file dialog did not reach its message loop";
    // Cancels the dialog so it cannot block the rest of the test; `found` stays false.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return seen;
  }
  seen.found = true;
  seen.has_owner = GetWindow(dialog, GW_OWNER) != nullptr;
  seen.name_field = WindowText(NameEdit(dialog));
  HWND types = GetDlgItem(dialog, 0x470);
  if (types) {
    LRESULT selected = SendMessageA(types, CB_GETCURSEL, 0, 0);
    char text[512] = {};
    if (selected != CB_ERR)
      SendMessageA(types, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
    seen.file_type = text;
  }
  if (name.empty()) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  } else {
    // The name goes into the 0x47C field itself, not the inner Edit that was read above.
    SetWindowTextA(GetDlgItem(dialog, 0x47C), name.c_str());
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  return seen;
}

bool CancelAnyDialog(std::chrono::milliseconds timeout) {
  HWND dialog = WatchForTopWindow(
      GetCurrentProcessId(), [](HWND window) { return IsDialog(window, false); }, timeout);
  if (!dialog) return false;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return true;
}

namespace {

// IUnknown for an object of one interface: one reference at creation (the creator's), deleted
// at the last Release.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // Answers only IUnknown and the one interface; each success adds a reference for the caller.
    if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    // The virtual destructor makes this run the derived destructor, so a MediumOwner frees its
    // memory here.
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  ULONG references_ = 1;
};

// Given as a medium's pUnkForRelease: frees the medium's memory when the receiver releases the
// medium, and counts that.
class MediumOwner final : public ComObject<IUnknown> {
 public:
  MediumOwner(HGLOBAL memory, int* releases) : memory_(memory), releases_(releases) {}
  // Runs when ReleaseStgMedium releases this owner instead of freeing the memory itself.
  ~MediumOwner() override {
    GlobalFree(memory_);
    ++*releases_;
  }

 private:
  HGLOBAL memory_;
  int* releases_;
};

class DataObject final : public ComObject<IDataObject> {
 public:
  DataObject(CLIPFORMAT format, std::string payload, int* medium_releases = nullptr)
      : format_(format), payload_(std::move(payload)), medium_releases_(medium_releases) {}

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // Each call hands out a fresh copy, so every medium is released separately; without a counter
    // the receiver frees the HGLOBAL itself.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, payload_.size());
    std::memcpy(GlobalLock(memory), payload_.data(), payload_.size());
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = medium_releases_ ? new MediumOwner(memory, medium_releases_) : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // Refuses a null format, another clipboard format, a medium type that allows no HGLOBAL, or an
    // aspect other than content.
    return format && format->cfFormat == format_ && (format->tymed & TYMED_HGLOBAL) &&
                   format->dwAspect == DVASPECT_CONTENT
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  CLIPFORMAT format_;
  std::string payload_;
  int* medium_releases_;
};

}  // namespace

IDataObject* NewFileData(const std::vector<std::string>& names, int* medium_releases) {
  DROPFILES header{};
  // The names start right after the header; for {"a","b"} the payload is the header followed by
  // "a\0b\0\0", and the extra zero ends the list.
  header.pFiles = sizeof header;
  header.fWide = FALSE;
  std::string payload(reinterpret_cast<const char*>(&header), sizeof header);
  for (const std::string& name : names) payload += name + '\0';
  payload += '\0';
  return new DataObject(CF_HDROP, payload, medium_releases);
}

// CF_TEXT is read up to a zero byte, so one is appended.
IDataObject* NewTextData(const std::string& text) { return new DataObject(CF_TEXT, text + '\0'); }

}  // namespace vevidav::testing
