/*
 * Keeps one process-wide ShellState that ties start-up, window lifetime and shutdown together.
 * InitializeShell fills the registry with one Entry per window description. LoadWindow creates a
 * window for an entry and marks it up, and in dialog style may pump a nested loop until the window
 * is gone. WindowGone clears the up and modal marks and posts WM_QUIT once no window is up after
 * the main loop has begun. EndProgram releases the windows, runs the exit routines, destroys the
 * owner and balances OLE.
 */
#include "shell/shell.h"

#include <float.h>
#include <ole2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/file.h"
#include "engine/message.h"
#include "ui/handles.h"
#include "ui/window_description.h"

namespace vevidav::shell {
namespace {

constexpr char kOwnerClass[] = "VevidavOwner";

struct Entry {
  const ui::WindowDescription* description;
  std::unique_ptr<ui::MainWindow> window;
  bool up = false;
};

struct ShellState {
  ui::UniqueWindow owner;
  std::vector<ExitRoutine> exit_routines;
  Text selected_path;
  bool loop_entered = false;
  ui::MainWindow* modal = nullptr;
  std::vector<Entry> registry;
  bool ole_initialized = false;
};

ShellState& State() {
  static ShellState state;
  return state;
}

bool AnyWindowUp() {
  return std::any_of(State().registry.begin(), State().registry.end(),
                     [](const Entry& entry) { return entry.up; });
}

Entry* FindEntry(std::string_view name) {
  for (Entry& entry : State().registry)
    if (entry.description->name == name) return &entry;
  return nullptr;
}

// WM_NCDESTROY of a loaded window.
void WindowGone(ui::MainWindow& window) {
  ShellState& state = State();
  for (Entry& entry : state.registry)
    if (entry.window.get() == &window) entry.up = false;
  if (state.modal == &window) state.modal = nullptr;
  // loop_entered is still false during the nested loop of StartProgram's dialog-style main window.
  // Closing that window ends the nested loop through modal alone, and RunMessageLoop then finds no
  // window up.
  if (!AnyWindowUp() && state.loop_entered) PostQuitMessage(0);
}

bool PreTranslate(const MSG& message) {
  // Each window that is up sees every message before translation, and the first one that claims it
  // stops the dispatch.
  for (Entry& entry : State().registry)
    if (entry.up && entry.window->PreTranslateMessage(message)) return true;
  return false;
}

// One pump for both loops. The nested one leaves as soon as its modal window is gone, and leaves
// a WM_QUIT in the queue for the outer one.
void RunLoop(bool nested) {
  ShellState& state = State();
  for (;;) {
    MSG message;
    // Peeking without removing lets the nested loop notice that its modal window has gone before
    // it blocks, and leaves a WM_QUIT in the queue for the outer loop.
    while (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (nested && !state.modal) return;
      WaitMessage();
    }
    if (nested && message.message == WM_QUIT) return;
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // GetMessage has removed the WM_QUIT, so posting it again hands its exit code on to the
      // outer loop.
      if (nested) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got == -1) return;
    if (!PreTranslate(message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (nested && !state.modal) return;
  }
}

HWND CreateOwnerWindow() {
  // The class is registered once per process; when registration fails, every later call returns
  // nullptr.
  static const bool registered = [] {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kOwnerClass;
    return RegisterClassExA(&window_class) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExA(WS_EX_TOOLWINDOW, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

void InitializeShell() {
  ShellState& state = State();
  SetFatalEndHook(FatalEnd);
  // Only a successful start is balanced by OleUninitialize at the end.
  state.ole_initialized = SUCCEEDED(OleInitialize(nullptr));
  // Relative paths resolve against the executable's folder. The native path keeps a drive root
  // as "C:\" (plain "C:" would mean the drive's current folder) and any characters in its name.
  NativePath run_directory = RunDirectoryPath();
  std::wstring folder = run_directory.native();
  if (!folder.empty() && folder.back() == L':') folder += L'\\';
  SetCurrentDirectoryW(folder.c_str());
  state.owner.reset(CreateOwnerWindow());
  state.registry.clear();
  for (const ui::WindowDescription& description : ui::WindowDescriptions())
    state.registry.push_back(Entry{&description, nullptr, false});
  if (state.registry.empty()) {
    // 载入窗口模板数据段出错!
    ReportRuntimeError(
        "\xD4\xD8\xC8\xEB\xB4\xB0\xBF\xDA\xC4\xA3\xB0\xE5\xCA\xFD\xBE\xDD\xB6\xCE\xB3\xF6"
        "\xB4\xED!",
        0, 0, 0);
  }
}

void RegisterExitRoutine(ExitRoutine routine) {
  auto& routines = State().exit_routines;
  if (std::find(routines.begin(), routines.end(), routine) == routines.end())
    routines.push_back(routine);
}

bool LoadWindow(std::string_view name, HWND parent, bool dialog_style) {
  ShellState& state = State();
  Entry* entry = FindEntry(name);
  if (!entry) return false;
  if (entry->up) return false;
  ui::WindowContext context;
  // A parent owns the window only when dialog_style is false and a parent is given; otherwise the
  // hidden owner window owns it.
  context.owner = dialog_style || !parent ? state.owner.get() : parent;
  context.selected_path = &state.selected_path;
  context.gone = WindowGone;
  std::unique_ptr<ui::MainWindow> window = ui::MainWindow::Create(*entry->description, context);
  if (!window) return false;
  entry->window = std::move(window);
  entry->up = true;
  ui::MainWindow* live = entry->window.get();
  if (entry->description->visible) live->Show();
  if (!dialog_style) return true;
  for (Entry& other : state.registry)
    if (&other != entry && other.up && !GetParent(other.window->hwnd()))
      EnableWindow(other.window->hwnd(), FALSE);
  // An invisible dialog-style window runs no nested loop, so LoadWindow returns at once while the
  // other windows stay disabled.
  if (!entry->description->visible) return true;
  state.modal = live;
  RunLoop(true);
  return true;
}

void RunMessageLoop() {
  State().loop_entered = true;
  if (!AnyWindowUp()) return;
  RunLoop(false);
}

void FreeSelectedPath() { State().selected_path = Text(); }

void EndProgram(int) {
  ShellState& state = State();
  // The windows are released while the owner window still exists.
  for (Entry& entry : state.registry) entry.window.reset();
  state.registry.clear();
  state.modal = nullptr;
  std::vector<ExitRoutine> routines;
  // The routines are swapped out before they run, so a routine registered during the end is not
  // run in this pass, and a later EndProgram does not run these again.
  routines.swap(state.exit_routines);
  for (ExitRoutine routine : routines) routine();
  state.owner.reset();
  state.loop_entered = false;
  if (state.ole_initialized) {
    OleUninitialize();
    state.ole_initialized = false;
  }
}

void FatalEnd() {
  // The routines are dropped first, so none of them runs after a fatal report.
  State().exit_routines.clear();
  EndProgram(-1);
  ExitProcess(static_cast<UINT>(-1));
}

int StartProgram() {
  InitializeShell();
  _fpreset();  // the floating-point unit in its default state, every exception masked
  State().selected_path = Text();
  RegisterExitRoutine(FreeSelectedPath);
  // The main window is loaded in dialog style, so its nested loop runs here, and RunMessageLoop
  // returns at once unless another window is still up.
  if (!LoadWindow(ui::主窗口, nullptr, true)) {
    // 无法创建主窗口，程序结束。
    ReportRuntimeError(
        "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xD6\xF7\xB4\xB0\xBF\xDA\xA3\xAC\xB3\xCC\xD0\xF2"
        "\xBD\xE1\xCA\xF8\xA1\xA3",
        0, 0, 0);
  }
  RunMessageLoop();
  return 0;
}

Text& SelectedPath() { return State().selected_path; }

HWND HiddenOwnerWindow() { return State().owner.get(); }

ui::MainWindow* LiveWindow(std::string_view name) {
  Entry* entry = FindEntry(name);
  return entry && entry->up ? entry->window.get() : nullptr;
}

}  // namespace vevidav::shell
