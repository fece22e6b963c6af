/*
 * Tests message-box styles, runtime-error text and the fatal paths. Each fatal path runs in a
 * child process started through VEVIDAV_CHILD: a remainder by zero, an allocation no heap can
 * serve, and an installed end hook. RunFatalChild collects the child's exit code and the error
 * text, closing the real box on Windows and reading stderr elsewhere. ShowMessage is checked
 * through a MessageRecorder hook and, on Windows, against a real box that must leave the thread's
 * other windows disabled while it is up.
 */
#include "engine/message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/text.h"
#include "tests/support/support.h"

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The memory-failure child asks for more than any heap has; it must get nullptr back, not an abort.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace vevidav {
namespace {

#ifdef _WIN32
constexpr int kFatalExitCode = -1;
#else
// POSIX keeps only the low 8 bits of an exit status, so the child's -1 comes back as 255.
constexpr int kFatalExitCode = 255;
#endif

// 运行时出错! / 错误信息： / 错误代码：
constexpr char kHead[] = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!\r\n";
// This line and the code line both start with CR LF, so each ends the line printed before it.
constexpr char kMessageLine[] = "\r\n\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";
constexpr char kCodeLine[] = "\r\n\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";
constexpr char kByZero[] =
    "\xB2\xBB\xC4\xDC\xC7\xF3\xD3\xE0\xCA\xFD\xD3\xDA\xC1\xE3";  // 不能求余数于零

TEST(MessageBoxStyle, AddsTaskModalUnlessSystemModal) {
  const struct {
    int style, expected;
  } cases[] = {{0, 0x2000},
               {48, 0x2030},
               {0x1000, 0x1000},
               {0x1030, 0x1030},
               // added, not or-ed: a style that already has the bit carries into the next one
               {0x2000, 0x4000}};
  // From the table, a style with the 0x1000 bit comes back unchanged; any other gets 0x2000 added,
  // so 48 becomes 0x2030 and 0x2000 becomes 0x4000.
  for (const auto& c : cases) EXPECT_EQ(MessageBoxStyle(c.style), c.expected) << c.style;
}

std::string RuntimeErrorText(const char* message, int code, int place1, int place2) {
  char buffer[8192];
  // FormatRuntimeError returns the length it wrote, and only that many bytes of the buffer are
  // kept.
  return std::string(buffer,
                     FormatRuntimeError(buffer, sizeof buffer, message, code, place1, place2));
}

TEST(RuntimeErrorText, BuildsTheBoxLines) {
  const struct {
    const char* message;
    int code, place1, place2;
    std::string expected;
  } cases[] = {
      {kByZero, 0, 0, 0, std::string(kHead) + kMessageLine + kByZero + "\r\n\r\n0, 0\r\n"},
      {"", 0, 0, 0, std::string(kHead) + "\r\n0, 0\r\n"},
      {"x", -5, 3, -4,
       std::string(kHead) + kCodeLine + "-5\r\n" + kMessageLine + "x\r\n\r\n3, -4\r\n"},
  };
  // The message line appears only when the message is non-empty, and the code line only when the
  // code is nonzero: code -5 gives a code line "-5" before the message line, then the two places
  // are joined as "3, -4".
  for (const auto& c : cases)
    EXPECT_EQ(RuntimeErrorText(c.message, c.code, c.place1, c.place2), c.expected);
}

TEST(ShowMessage, GoesThroughTheHookWithTheCallersStyle) {
  testing::MessageRecorder recorder;
  ShowMessage("a", 0);
  ShowMessage("b", kStyleExclamation);
  EXPECT_EQ(recorder.messages(), (std::vector<testing::ShownMessage>{{"a", 0}, {"b", 48}}));
}

VEVIDAV_CHILD(remainder_by_zero) {
  // The zero divisor makes Remainder report a runtime error that ends the child, so the parent
  // sees the fatal exit code.
  Remainder(1, 0);
  return 0;  // not reached
}

VEVIDAV_CHILD(fatal_end_hook) {
  SetFatalEndHook([] {
    std::printf("hook ran\n");
    std::fflush(stdout);
    // _Exit skips the usual flushing of stdio, so the fflush above is what lets "hook ran" reach
    // the parent; exit code 7 shows that the hook ended the process instead of the fatal end.
    std::_Exit(7);
  });
  ReportRuntimeError("x", 0, 0, 0);
}

VEVIDAV_CHILD(memory_exhausted) {
  ByteBuffer huge;
  // Asks for 2^62 bytes on 64-bit builds and 2^31 on 32-bit ones; the test expects the report to
  // name that exact number.
  huge.resize(std::size_t{1} << (sizeof(void*) == 8 ? 62 : 31));
  return 0;  // not reached
}

// The box text as the platform showed it: a real box on Windows, stderr elsewhere.
struct FatalRun {
  testing::ProcessResult process;
  std::string box_text;
};

FatalRun RunFatalChild(const std::string& name) {
  FatalRun run;
#ifdef _WIN32
  testing::SeenBox box;
  // The callback gets the child's pid and closes its box; without it the child would wait on the
  // box forever.
  run.process = testing::RunChild(name, [&](unsigned long pid) {
    box = testing::CloseMessageBox(pid, testing::kErrorCaption);
  });
  EXPECT_TRUE(box.found) << "no runtime error box";
  EXPECT_FALSE(box.has_owner);
  EXPECT_TRUE(box.has_icon);
  EXPECT_EQ(box.buttons, 1);
  // The box drops the text's final line end when it shows it.
  run.box_text = box.text;
#else
  run.process = testing::RunChild(name);
  run.box_text = run.process.err;
#endif
  return run;
}

TEST(ReportRuntimeError, ZeroDivisorShowsTheBoxAndEndsWithMinusOne) {
  FatalRun run = RunFatalChild("remainder_by_zero");
  EXPECT_EQ(run.process.exit_code, kFatalExitCode);
  // Searched for instead of compared whole, since the shown text lacks the final line end and may
  // have more around it.
  EXPECT_NE(run.box_text.find(std::string(kHead) + kMessageLine + kByZero + "\r\n\r\n0, 0"),
            std::string::npos)
      << run.box_text;
}

TEST(ReportRuntimeError, MemoryFailureNamesTheSizeAskedFor) {
  FatalRun run = RunFatalChild("memory_exhausted");
  EXPECT_EQ(run.process.exit_code, kFatalExitCode);
  std::string size = sizeof(void*) == 8 ? "4611686018427387904" : "2147483648";
  // 分配 %d 字节内存失败!
  std::string message =
      "\xB7\xD6\xC5\xE4 " + size + " \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";
  EXPECT_NE(run.box_text.find(std::string(kMessageLine) + message + "\r\n"), std::string::npos)
      << run.box_text;
}

TEST(ReportRuntimeError, EndsThroughTheInstalledHook) {
#ifdef _WIN32
  auto result = testing::RunChild("fatal_end_hook", [](unsigned long pid) {
    testing::CloseMessageBox(pid, testing::kErrorCaption);
  });
#else
  auto result = testing::RunChild("fatal_end_hook");
#endif
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_EQ(result.out.substr(0, 8), "hook ran");
}

#ifdef _WIN32
TEST(ShowMessage, ShowsATaskModalOwnerlessBox) {
  const struct {
    int style;
    bool icon;
  } cases[] = {{0, false}, {kStyleExclamation, true}};
  for (const auto& c : cases) {
    // A window of this thread: a task-modal box disables it while the box is up.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    // Starting at true means the test also fails when the closer never gets to look at the window.
    bool other_enabled_meanwhile = true;
    testing::SeenBox box;
    // ShowMessage blocks until the box closes, so a second thread has to find the box and close
    // it.
    std::thread closer([&] {
      // Looked at while the box is up: once it is closed the window is enabled again.
      testing::WaitForTopWindow(
          GetCurrentProcessId(),
          [](HWND window) { return testing::WindowClass(window) == "#32770"; }, "the message box");
      other_enabled_meanwhile = IsWindowEnabled(other);
      box = testing::CloseMessageBox(GetCurrentProcessId(), testing::kInfoCaption);
    });
    ShowMessage("\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9", c.style);  // 分割完成
    closer.join();
    DestroyWindow(other);
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, "\xB7\xD6\xB8\xEE\xCD\xEA\xB3\xC9");
    EXPECT_FALSE(box.has_owner);
    EXPECT_EQ(box.has_icon, c.icon);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_FALSE(other_enabled_meanwhile);
  }
}
#endif

}  // namespace
}  // namespace vevidav
