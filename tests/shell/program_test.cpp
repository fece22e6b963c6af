// Vevidav.exe as the user runs it: a copy in a folder of its own, driven from this process.
#include <windows.h>

#include <winver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace vevidav::testing {
namespace {

NativePath BuiltProgram() {
  return (SelfPath().parent_path() / VEVIDAV_EXE_FROM_TESTS).lexically_normal();
}

std::string TextOf(HWND hwnd) {
  char text[1024] = {};
  SendMessageA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// The first child of `window` whose class and text (when given) match.
HWND Child(HWND window, const char* window_class, const char* text = nullptr) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (_stricmp(WindowClass(child).c_str(), window_class) != 0) continue;
    if (text && TextOf(child) != text) continue;
    return child;
  }
  return nullptr;
}

// A child still running `patience` ms from now is killed, so a fault fails its test instead of
// hanging it.
void EndUnlessEndedWithin(unsigned long pid, DWORD patience) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process && WaitForSingleObject(process, patience) == WAIT_TIMEOUT)
    TerminateProcess(process, 0xDEAD);
  if (process) CloseHandle(process);
}

// Runs the program from `folder`, waits for its window and hands it to `drive`. A process that
// does not end on its own within `patience` after `drive` returns is killed, so a fault fails the
// test instead of hanging it.
ProcessResult RunProgramIn(const TempDir& folder, const std::function<void(HWND, DWORD)>& drive,
                           bool* found_window, DWORD patience = 15000) {
  NativePath program = folder / "Vevidav.exe";
  std::filesystem::copy_file(BuiltProgram(), program);
  return RunProgram({program.native()}, {}, [&](unsigned long pid) {
    HWND window = WaitForMainWindow(pid);
    *found_window = window != nullptr;
    if (window) drive(window, static_cast<DWORD>(pid));
    EndUnlessEndedWithin(pid, window ? patience : 0);
  });
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

TEST(ProgramTest, StartsOwnedByAHiddenWindowWithThePathBoxFocusedAndEscapeEndsIt) {
  TempDir folder;
  bool found = false;
  HWND owner = nullptr, focus = nullptr, path_box = nullptr;
  std::string notice;
  bool owner_visible = true, owner_tool = false;
  ProcessResult result = RunProgramIn(
      folder,
      [&](HWND window, DWORD) {
        owner = GetWindow(window, GW_OWNER);
        owner_visible = owner && IsWindowVisible(owner);
        owner_tool = owner && (GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        for (HWND edit = Child(window, "Edit"); edit; edit = GetWindow(edit, GW_HWNDNEXT))
          if (WindowClass(edit) == "Edit" && !(GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE))
            path_box = edit;
        notice = TextOf(Child(window, "msctls_statusbar32"));  // part 0
        focus = FocusOf(window);
        PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 1);
      },
      &found);
  ASSERT_TRUE(found);
  EXPECT_NE(owner, nullptr);
  EXPECT_FALSE(owner_visible);
  EXPECT_TRUE(owner_tool);
  EXPECT_EQ(focus, path_box);
  EXPECT_EQ(notice, kNotice);
  EXPECT_EQ(result.exit_code, 0);  // ended by Escape, not killed
  EXPECT_EQ(ListDir(folder.path()), std::vector<NativePath>{L"Vevidav.exe"});  // nothing written
}

// A split into the program's folder that was stopped (a power cut, a kill) is undone when the
// program starts, and a box says so before the window comes.
TEST(ProgramTest, AtItsStartUndoesAStoppedSplitAndSaysSo) {
  TempDir folder;
  WriteBytes(folder / L"实时库存1.txt", "old piece 1");
  WriteBytes(folder / L"实时库存2.txt", "half a new pie");
  std::filesystem::create_directory(folder / L".vevidav");
  // The record of a split that had made 实时库存2.txt under its free name, and no commit.
  std::string hex;
  for (char8_t c : NativePath(L"实时库存2.txt").u8string()) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  WriteBytes(folder / L".vevidav" / L"journal", "vevidav-journal 1\nN " + hex + "\n");
  NativePath program = folder / "Vevidav.exe";
  std::filesystem::copy_file(BuiltProgram(), program);
  SeenBox said;
  bool window_after = false;
  ProcessResult result = RunProgram({program.native()}, {}, [&](unsigned long pid) {
    said = CloseMessageBox(pid, kInfoCaption);
    HWND window = said.found ? WaitForMainWindow(pid) : nullptr;
    window_after = window != nullptr;
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    EndUnlessEndedWithin(pid, window ? 15000 : 0);
  });
  ASSERT_TRUE(said.found) << "no box at the start";
  // 上次被中断的分割已经撤销，文件夹恢复了原样。
  EXPECT_EQ(
      said.text,
      "\xC9\xCF\xB4\xCE\xB1\xBB\xD6\xD0\xB6\xCF\xB5\xC4\xB7\xD6\xB8\xEE\xD2\xD1\xBE\xAD\xB3\xB7"
      "\xCF\xFA\xA3\xAC\xCE\xC4\xBC\xFE\xBC\xD0\xBB\xD6\xB8\xB4\xC1\xCB\xD4\xAD\xD1\xF9\xA1\xA3");
  EXPECT_TRUE(window_after);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ListDir(folder.path()), (std::vector<NativePath>{L"Vevidav.exe", L"实时库存1.txt"}));
  EXPECT_EQ(ReadBytes(folder / L"实时库存1.txt"), "old piece 1");
  EXPECT_FALSE(std::filesystem::exists(folder / L".vevidav" / L"journal"));
}

TEST(ProgramTest, SplitButtonWritesThePiecesBesideTheProgram) {
  TempDir folder;
  std::string input, pieces[3];
  for (int i = 1; i <= 1200; ++i) {
    std::string line = "\xBF\xE2\xB4\xE6 " + std::to_string(i) + "\r\n";  // 库存 i
    input += line;
    pieces[(i - 1) / 500] += line;
  }
  WriteBytes(folder / "stock.txt", input);
  std::string path = (folder / "stock.txt").string();

  bool found = false;
  SeenBox done;
  ProcessResult result = RunProgramIn(
      folder,
      [&](HWND window, DWORD pid) {
        SendMessageA(Child(window, "Edit"), WM_SETTEXT, 0, 0);
        for (HWND edit = GetWindow(window, GW_CHILD); edit; edit = GetWindow(edit, GW_HWNDNEXT)) {
          if (WindowClass(edit) == "Edit" && !(GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE))
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        }
        SendMessageA(Child(window, "ComboBox"), CB_SETCURSEL, 0, 0);  // "500"
        PostMessageA(Child(window, "Button", "\xB7\xD6\xB8\xEE\xCE\xC4\xB1\xBE"), BM_CLICK, 0,
                     0);  // 分割文本
        done = CloseMessageBox(pid, kInfoCaption);
        PostMessageA(window, WM_CLOSE, 0, 0);
      },
      &found);
  ASSERT_TRUE(found);
  ASSERT_TRUE(done.found);
  EXPECT_EQ(done.text, "\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9");  // 分割完成
  EXPECT_FALSE(done.has_owner);
  EXPECT_FALSE(done.has_icon);  // style 0: OK alone
  EXPECT_EQ(done.buttons, 1);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ListDir(folder.path()),
            (std::vector<NativePath>{L"Vevidav.exe", L"stock.txt", L"实时库存1.txt",
                                     L"实时库存2.txt", L"实时库存3.txt"}));
  // Full pieces end with their last line, no line end after it; the last, partial piece keeps its
  // CR LF.
  pieces[0].resize(pieces[0].size() - 2);
  pieces[1].resize(pieces[1].size() - 2);
  for (int k = 0; k < 3; ++k) {
    std::string got = ReadBytes(folder / (L"实时库存" + std::to_wstring(k + 1) + L".txt"));
    EXPECT_TRUE(got == pieces[k]) << "piece " << k + 1 << ": " << got.size() << " bytes, expected "
                                  << pieces[k].size();
  }
}

// Another program open beside Vevidav, as a clerk has Notepad or Explorer: Wine's Notepad, ended
// at the end of the scope.
class Notepad {
 public:
  Notepad() {
    wchar_t command[] = L"notepad.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_))
      return;
    window_ = WaitForTopWindow(
        process_.dwProcessId, [](HWND w) { return WindowClass(w) == "Notepad"; }, "Notepad");
  }
  ~Notepad() {
    if (process_.hProcess) {
      TerminateProcess(process_.hProcess, 0);
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;
  HWND window() const { return window_; }

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// Posts a key press to the focused control of `window`'s thread, as the keyboard would bring it.
void PressKey(HWND window, WORD key) {
  HWND focus = FocusOf(window);
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

// Waits, up to the deadline, until `holds`; false when it never does. Another process's state
// is polled: nothing of ours signals it.
bool Becomes(const std::function<bool()>& holds) {
  auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(10);  // the poll's pace, not a synchronisation: the deadline bounds the wait
  }
  return true;
}

// The message box has no owner, so when it closes the system activates the next window, which
// is another program's. The window takes the activation back, with the focus where it was, so
// that the clerk's next keys reach it.
TEST(ProgramTest, AfterTheSplitsBoxTheWindowIsInFrontAgainWithTheFocusOnTheSplitButton) {
  TempDir folder;
  WriteBytes(folder / "stock.txt", "\xBF\xE2\xB4\xE6\r\n1\r\n2\r\n");  // 库存
  std::string path = (folder / "stock.txt").string();
  Notepad notepad;
  ASSERT_NE(notepad.window(), nullptr);

  bool found = false, in_front = false;
  HWND foreground = nullptr, focus = nullptr, split_button = nullptr;
  SeenBox done;
  RunProgramIn(
      folder,
      [&](HWND window, DWORD pid) {
        for (HWND edit = GetWindow(window, GW_CHILD); edit; edit = GetWindow(edit, GW_HWNDNEXT)) {
          if (WindowClass(edit) == "Edit" && !(GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE))
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        }
        split_button = Child(window, "Button", "\xB7\xD6\xB8\xEE\xCE\xC4\xB1\xBE");  // 分割文本
        // As the clerk: Tab from the path box to 分割文本, Space presses it.
        PressKey(window, VK_TAB);
        if (!Becomes([&] { return FocusOf(window) == split_button; })) return;
        PressKey(window, VK_SPACE);
        done = CloseMessageBox(pid, kInfoCaption);
        in_front = Becomes([&] { return GetForegroundWindow() == window; });
        foreground = GetForegroundWindow();
        // The focus comes back as the window handles its activation, a moment after it.
        Becomes([&] { return FocusOf(window) == split_button; });
        focus = FocusOf(window);
        PostMessageA(window, WM_CLOSE, 0, 0);
      },
      &found);
  ASSERT_TRUE(found);
  ASSERT_TRUE(done.found);
  EXPECT_EQ(done.text, "\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9");  // 分割完成
  EXPECT_FALSE(done.has_owner);
  EXPECT_TRUE(in_front) << "the foreground window is "
                        << (foreground == notepad.window() ? "Notepad" : WindowClass(foreground));
  EXPECT_EQ(focus, split_button);
  EXPECT_TRUE(std::filesystem::exists(folder / L"实时库存1.txt"));
}

// A text of `lines` lines of 100 bytes each, written a block at a time.
void WriteLines(const NativePath& path, int lines) {
  std::string line = "\xBF\xE2\xB4\xE6";  // 库存
  line += std::string(98 - line.size(), 'x') + "\r\n";
  std::string block;
  for (int i = 0; i < 10000; ++i) block += line;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (int written = 0; written < lines; written += 10000) {
    DWORD size =
        static_cast<DWORD>(line.size()) * static_cast<DWORD>(std::min(10000, lines - written));
    DWORD put = 0;
    WriteFile(file, block.data(), size, &put, nullptr);
    ASSERT_EQ(put, size);
  }
  CloseHandle(file);
}

// A split that lasts seconds under Wine: all the while the window answers what another process
// sends it, and its status bar shows the progress, which moves. Afterwards the status bar shows the
// notice again.
TEST(ProgramTest, WindowAnswersAndShowsItsProgressWhileItSplits) {
  TempDir folder;
  // 400 MB: 400 full pieces of 10000 lines and one of a line. The split lasts seconds under Wine,
  // many times the status bar's pace.
  const int lines = 4000001;
  WriteLines(folder / "big.txt", lines);
  std::string path = (folder / "big.txt").string();
  const std::string progress_start = "\xD5\xFD\xD4\xDA\xB7\xD6\xB8\xEE\xA3\xBA";  // 正在分割：

  bool found = false;
  SeenBox done;
  std::vector<std::string> shown;  // each progress text, once, in the order seen
  int polls = 0, unanswered = 0;
  std::string after;
  ProcessResult result = RunProgramIn(
      folder,
      [&](HWND window, DWORD pid) {
        for (HWND edit = GetWindow(window, GW_CHILD); edit; edit = GetWindow(edit, GW_HWNDNEXT)) {
          if (WindowClass(edit) == "Edit" && !(GetWindowLongA(edit, GWL_STYLE) & ES_MULTILINE))
            SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        }
        HWND combo = Child(window, "ComboBox");
        SendMessageA(combo, CB_SETCURSEL, SendMessageA(combo, CB_GETCOUNT, 0, 0) - 1, 0);  // 10000
        HWND bar = Child(window, "msctls_statusbar32");
        PostMessageA(Child(window, "Button", "\xB7\xD6\xB8\xEE\xCE\xC4\xB1\xBE"), BM_CLICK, 0,
                     0);  // 分割文本
        auto is_box = [](HWND w) { return WindowClass(w) == "#32770"; };
        // Until the split's message box, with a generous deadline, as the split may take long on
        // a busy machine. No pause between polls: each waits for the window to take the two
        // messages, which it does between read blocks.
        auto deadline = std::chrono::steady_clock::now() + kProcessDeadline;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        while (!WatchForTopWindow(pid, is_box, std::chrono::milliseconds(0))) {
          if (std::chrono::steady_clock::now() > deadline) break;
          if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) break;  // it ended
          ++polls;
          DWORD_PTR answer = 0;
          if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer))
            ++unanswered;
          char text[512] = {};
          if (!SendMessageTimeoutA(bar, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                   SMTO_ABORTIFHUNG, 1000, &answer))
            ++unanswered;
          std::string now = text;
          if (now.rfind(progress_start, 0) == 0 && (shown.empty() || shown.back() != now))
            shown.push_back(now);
        }
        if (process) CloseHandle(process);
        done = CloseMessageBox(pid, kInfoCaption);
        after = TextOf(bar);
        PostMessageA(window, WM_CLOSE, 0, 0);
      },
      &found, 60000);
  ASSERT_TRUE(found);
  ASSERT_TRUE(done.found);
  EXPECT_EQ(done.text, "\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9");  // 分割完成
  EXPECT_EQ(unanswered, 0) << "of " << polls << " polls";
  // Three different texts: the progress moved at least twice.
  EXPECT_GE(shown.size(), 3u) << polls << " polls; first: " << (shown.empty() ? "" : shown[0]);
  EXPECT_EQ(after, kNotice);
  EXPECT_EQ(result.exit_code, 0);
  std::vector<NativePath> names = ListDir(folder.path());
  EXPECT_EQ(names.size(), 2u + 401u);  // the program, the input, the pieces
  EXPECT_EQ(std::filesystem::file_size(folder / L"实时库存401.txt"), 100u);
}

// ---- the window at the system's DPI

// For its scope, programs started from now on see `dpi` as the system's DPI: Wine reads the
// user's LogPixels setting at each program's start. The earlier setting (or its absence) is put
// back at the end, so that no later test sees it.
class DpiForNewPrograms {
 public:
  explicit DpiForNewPrograms(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof earlier_;
    had_value_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&earlier_), &size) == ERROR_SUCCESS;
    set_ = RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                          sizeof dpi) == ERROR_SUCCESS;
  }
  ~DpiForNewPrograms() { Restore(); }
  DpiForNewPrograms(const DpiForNewPrograms&) = delete;
  DpiForNewPrograms& operator=(const DpiForNewPrograms&) = delete;
  bool set() const { return set_; }
  void Restore() {
    if (!key_) return;
    if (had_value_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&earlier_),
                     sizeof earlier_);
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
  DWORD earlier_ = 0;
  bool had_value_ = false;
  bool set_ = false;
};

// The main window's outer size and each control's class and place in the client area.
struct WindowShape {
  int width = 0, height = 0;
  std::vector<std::pair<std::string, RECT>> controls;
};

WindowShape ShapeOf(HWND window) {
  WindowShape shape;
  RECT outer;
  GetWindowRect(window, &outer);
  shape.width = outer.right - outer.left;
  shape.height = outer.bottom - outer.top;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
    shape.controls.emplace_back(WindowClass(child), place);
  }
  return shape;
}

// The window of a copy of the program started while the system's DPI is `dpi`.
WindowShape ShapeAtDpi(DWORD dpi) {
  TempDir folder;
  DpiForNewPrograms setting(dpi);
  EXPECT_TRUE(setting.set());
  bool found = false;
  WindowShape shape;
  RunProgramIn(
      folder,
      [&](HWND window, DWORD) {
        setting.Restore();  // the program has read it
        shape = ShapeOf(window);
        PostMessageA(window, WM_CLOSE, 0, 0);
      },
      &found);
  EXPECT_TRUE(found) << dpi << " DPI";
  return shape;
}

// At 150 % the window is the 100 % window made 1.5 times as large: its outer size and every
// control's place and size, within the pixel that rounding takes. Two sizes are the system's: the
// status bar spans the client area (whose frame the system draws) at the bottom, and the line
// count box's closed height comes from its font; both grow with the system's font.
TEST(ProgramTest, At144DpiTheWindowAndEveryControlAreOneAndAHalfTimesTheirSizeAt96) {
  const WindowShape normal = ShapeAtDpi(96), large = ShapeAtDpi(144);
  EXPECT_EQ(normal.width, 466);
  EXPECT_EQ(normal.height, 271);
  auto one_and_a_half = [](int at_144, int at_96) { return std::abs(2 * at_144 - 3 * at_96) <= 2; };
  EXPECT_PRED2(one_and_a_half, large.width, normal.width);
  EXPECT_PRED2(one_and_a_half, large.height, normal.height);
  ASSERT_EQ(large.controls.size(), normal.controls.size());
  ASSERT_EQ(normal.controls.size(), 8u);
  for (std::size_t i = 0; i < normal.controls.size(); ++i) {
    const auto& [name, at_96] = normal.controls[i];
    const RECT& at_144 = large.controls[i].second;
    EXPECT_EQ(large.controls[i].first, name);
    const bool status_bar = name == "msctls_statusbar32", combo = name == "ComboBox";
    EXPECT_PRED2(one_and_a_half, at_144.left, at_96.left) << name;
    if (!status_bar) {
      EXPECT_PRED2(one_and_a_half, at_144.top, at_96.top) << name;
      EXPECT_PRED2(one_and_a_half, at_144.right - at_144.left, at_96.right - at_96.left) << name;
    }
    if (!status_bar && !combo) {
      EXPECT_PRED2(one_and_a_half, at_144.bottom - at_144.top, at_96.bottom - at_96.top) << name;
    } else {
      EXPECT_GT(at_144.bottom - at_144.top, at_96.bottom - at_96.top) << name;
    }
  }
}

// ---- the executable's manifest and version

// The activation context the system makes from the exe's manifest.
HANDLE ManifestContext(const NativePath& program) {
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = program.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  return CreateActCtxW(&request);
}

// The manifest's own text, empty when the exe has none.
std::string ManifestText(const NativePath& program) {
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::string manifest;
  if (HRSRC found =
          FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {  // RT_MANIFEST
    manifest.assign(static_cast<const char*>(LockResource(LoadResource(module, found))),
                    SizeofResource(module, found));
  }
  FreeLibrary(module);
  return manifest;
}

TEST(ProgramTest, ManifestBindsCommonControls6ForThisArchitecture) {
  NativePath program = BuiltProgram();
  HANDLE context = ManifestContext(program);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof data;
  EXPECT_TRUE(FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       "comctl32.dll", &data));
  DeactivateActCtx(0, cookie);
  ReleaseActCtx(context);

  const std::string manifest = ManifestText(program);
  ASSERT_FALSE(manifest.empty());
  const std::string arch = sizeof(void*) == 8 ? "\"amd64\"" : "\"x86\"";
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
  // The program's own identity and the controls' both name the build's architecture.
  std::size_t named = 0;
  for (std::size_t at = 0;
       (at = manifest.find("processorArchitecture=" + arch, at)) != std::string::npos; ++at)
    ++named;
  EXPECT_EQ(named, 2u) << manifest;
}

// What the manifest asks of Windows, read back by the system's own manifest parser from the
// built exe: the user's own rights (no elevation, no VirtualStore), Windows 7 to 11, and
// system-wide DPI awareness.
TEST(ProgramTest, ManifestAsksForTheUsersRightsWindows7To11AndDpiAwareness) {
  NativePath program = BuiltProgram();
  HANDLE context = ManifestContext(program);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  wchar_t value[64] = {};
  SIZE_T written = 0;
  EXPECT_TRUE(QueryActCtxSettingsW(0, context, nullptr, L"dpiAware", value, 64, &written));
  EXPECT_EQ(std::wstring(value), L"true");

  // The run level and the supported systems as the manifest's text has them (Wine's parser keeps
  // neither where a test can ask for it).
  ReleaseActCtx(context);
  const std::string manifest = ManifestText(program);
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos);
  for (const char* system : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a",   // Windows 7
                             "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",   // 8
                             "1f676c76-80e1-4239-95bb-83d0f6d0da78",   // 8.1
                             "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})  // 10 and 11
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + system + "}\"/>"),
              std::string::npos)
        << system;
}

// Both programs' version blocks: the numbers, an English block and a Chinese one (language 0804,
// code page 936), each listed in the translations, with the Chinese read back as the characters
// written in the .rc.
struct VersionCase {
  const char* name;
  const char* exe_from_tests;
  const wchar_t* description_en;
  const wchar_t* description_zh;
  const wchar_t* original_filename;
};

const VersionCase kVersionCases[] = {
    {"Vevidav", VEVIDAV_EXE_FROM_TESTS, L"Vevidav text splitter", L"Vevidav 文本分割程序",
     L"Vevidav.exe"},
    {"vevidav_split", VEVIDAV_SPLIT_EXE_FROM_TESTS, L"Vevidav command-line text splitter",
     L"Vevidav 命令行文本分割程序", L"vevidav-split.exe"},
};

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, NumbersAndTheEnglishAndChineseBlocks) {
  const VersionCase& c = GetParam();
  NativePath program = (SelfPath().parent_path() / c.exe_from_tests).lexically_normal();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u) << program;
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000004u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 8u);  // two pairs
  EXPECT_EQ(std::vector<WORD>(translation, translation + 4),
            (std::vector<WORD>{0x0409, 1200, 0x0804, 936}));

  const std::wstring copyright_en = L"Copyright (c) 2026 the Vevidav authors. MIT License.";
  const std::wstring copyright_zh = L"版权所有 (c) 2026 the Vevidav authors。按 MIT 许可证发布。";
  struct Expected {
    const wchar_t* block;
    const wchar_t* name;
    std::wstring value;
  };
  const Expected expected[] = {
      {L"040904b0", L"ProductName", L"Vevidav"},
      {L"040904b0", L"ProductVersion", L"2.0.0.4"},
      {L"040904b0", L"FileVersion", L"2.0.0.4"},
      {L"040904b0", L"FileDescription", c.description_en},
      {L"040904b0", L"OriginalFilename", c.original_filename},
      {L"040904b0", L"LegalCopyright", copyright_en},
      {L"080403a8", L"ProductName", L"Vevidav"},
      {L"080403a8", L"ProductVersion", L"2.0.0.4"},
      {L"080403a8", L"FileVersion", L"2.0.0.4"},
      {L"080403a8", L"FileDescription", c.description_zh},
      {L"080403a8", L"OriginalFilename", c.original_filename},
      {L"080403a8", L"LegalCopyright", copyright_zh},
  };
  for (const Expected& e : expected) {
    std::wstring key = std::wstring(L"\\StringFileInfo\\") + e.block + L"\\" + e.name;
    wchar_t* value = nullptr;
    const std::string where = NativePath(key).string();
    ASSERT_TRUE(
        VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        << where;
    EXPECT_TRUE(value && std::wstring(value) == e.value) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, VersionTest, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vevidav::testing
