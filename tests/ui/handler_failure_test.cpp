// What escapes a handler of the window: a failed allocation ends the program with the memory
// report, anything else is shown and the program goes on; nothing is swallowed or leaked.
#include <windows.h>

#include <ole2.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tests/ui/ui_testing.h"
#include "ui/main_window.h"

namespace vevidav::testing {
namespace {

using Microsoft::WRL::ComPtr;

constexpr std::size_t kTooMuch = std::numeric_limits<std::ptrdiff_t>::max();

// 分配 <size> 字节内存失败!
std::string MemoryReport(const std::string& size) {
  return "\xB7\xD6\xC5\xE4 " + size + " \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";
}

// The program's window description with one binding changed; `controls` holds the copy.
template <class Change>
ui::WindowDescription Rebound(std::vector<ui::ControlDescription>& controls, Change change) {
  ui::WindowDescription description = ui::WindowDescriptions()[0];
  controls.assign(description.controls.begin(), description.controls.end());
  for (ui::ControlDescription& control : controls) change(control);
  description.controls = controls;
  return description;
}

// Opens the window with the split button bound to `handler` and clicks it. Only a report after
// which the program goes on comes back here.
int ClickSplitButtonWith(ui::EventHandler handler) {
  OleInitialize(nullptr);
  std::vector<ui::ControlDescription> controls;
  ui::WindowDescription description = Rebound(controls, [&](ui::ControlDescription& control) {
    if (control.slot == &ui::MainWindowControls::按钮_分割文本) control.on_click = handler;
  });
  std::unique_ptr<ui::MainWindow> window = ui::MainWindow::Create(description, {});
  if (!window) return 3;
  window->Show();
  SendMessageA(window->controls().按钮_分割文本, BM_CLICK, 0, 0);
  return window->alive() ? 0 : 4;
}

VEVIDAV_CHILD(handler_throws_bad_alloc) {
  return ClickSplitButtonWith([](ui::MainWindow&) { throw std::bad_alloc(); });
}

VEVIDAV_CHILD(handler_allocation_fails) {
  return ClickSplitButtonWith([](ui::MainWindow&) {
    volatile std::size_t size = kTooMuch;
    ::operator delete(::operator new(size));
  });
}

VEVIDAV_CHILD(handler_throws_runtime_error) {
  return ClickSplitButtonWith(
      [](ui::MainWindow&) { throw std::runtime_error("the pieces could not be named"); });
}

VEVIDAV_CHILD(handler_throws_int) {
  return ClickSplitButtonWith([](ui::MainWindow&) { throw 42; });
}

struct EscapedCase {
  const char* child;
  const char* caption;
  std::string text;  // found in the box's text
  int exit_code;
};

const EscapedCase kEscapedCases[] = {
    // new knows the size it failed to get; a bad_alloc thrown by hand has none.
    {"handler_allocation_fails", kErrorCaption,
     MemoryReport(std::to_string(static_cast<long long>(kTooMuch))), -1},
    {"handler_throws_bad_alloc", kErrorCaption, MemoryReport("?"), -1},
    {"handler_throws_runtime_error", kInfoCaption, "the pieces could not be named", 0},
    {"handler_throws_int", kInfoCaption, "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3", 0},  // 未知错误
};

class EscapedExceptionTest : public ::testing::TestWithParam<EscapedCase> {};

TEST_P(EscapedExceptionTest, IsReportedNeverSwallowed) {
  const EscapedCase& c = GetParam();
  SeenBox box;
  ProcessResult result = RunChild(c.child, [&](unsigned long pid) {
    box = CloseMessageBox(pid, c.caption, std::chrono::seconds(30));
    // A child whose box was not seen, or that does not end after it, is ended here.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (process && WaitForSingleObject(process, box.found ? 15000 : 0) == WAIT_TIMEOUT)
      TerminateProcess(process, 0xDEAD);
    if (process) CloseHandle(process);
  });
  ASSERT_TRUE(box.found) << "no box captioned " << c.caption;
  EXPECT_NE(box.text.find(c.text), std::string::npos) << box.text;
  EXPECT_TRUE(box.has_icon);
  EXPECT_FALSE(box.has_owner);
  EXPECT_EQ(result.exit_code, c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(HandlerFailure, EscapedExceptionTest, ::testing::ValuesIn(kEscapedCases),
                         [](const auto& info) { return std::string(info.param.child); });

using DropFailureTest = MainWindowTest;

TEST_F(DropFailureTest, AThrowingDropHandlerIsReportedAndTheMediumReleased) {
  std::vector<ui::ControlDescription> controls;
  ui::WindowDescription description = Rebound(controls, [](ui::ControlDescription& control) {
    if (control.kind == ui::ControlKind::kDropTarget)
      control.on_files_dropped = [](ui::MainWindow&, const Text&) {
        throw std::runtime_error("dropped too late");
      };
  });
  Open(&description);
  MessageRecorder recorder;
  auto* target = static_cast<IDropTarget*>(GetPropA(window_->hwnd(), "OleDropTargetInterface"));
  ASSERT_NE(target, nullptr);
  int releases = 0;
  ComPtr<IDataObject> data;
  data.Attach(NewFileData({"C:\\data\\stock.txt"}, &releases));
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_EQ(target->DragEnter(data.Get(), MK_LBUTTON, POINTL{1, 1}, &effect), S_OK);
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(target->Drop(data.Get(), 0, POINTL{1, 1}, &effect), S_OK);
  EXPECT_EQ(releases, 1);  // the drop is over before its handler runs
  Pump(window_.get());

  EXPECT_EQ(recorder.messages(),
            (std::vector<ShownMessage>{{"dropped too late", 16}}));  // MB_ICONERROR
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(window_->alive());
}

}  // namespace
}  // namespace vevidav::testing
