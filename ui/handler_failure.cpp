#include "ui/handler_failure.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/memory.h"
#include "engine/message.h"

namespace vevidav::ui {
namespace {

constexpr int kStyleError = 16;  // MB_ICONERROR
// 未知错误
constexpr char kUnknownError[] = "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3";

// The size of the last allocation that failed in any thread (a split's writer thread hands its
// exception to the window's thread), 0 for none.
std::atomic<std::size_t> failed_allocation{0};

}  // namespace

void ForgetFailedAllocation() noexcept { failed_allocation.store(0); }

void ReportEscapedException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    std::size_t size = failed_allocation.load();
    ReportMemoryFailure(size != 0 ? std::optional<std::size_t>(size) : std::nullopt);
  } catch (const std::exception& error) {
    ShowMessage(Text(error.what()), kStyleError);
  } catch (...) {
    ShowMessage(kUnknownError, kStyleError);
  }
}

}  // namespace vevidav::ui

// The program's allocations through new, as the standard library's, except that a failure first
// notes its size for the report above. The other forms of new (arrays, nothrow) come here.
void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) {
      vevidav::ui::failed_allocation.store(size != 0 ? size : 1);
      throw std::bad_alloc();
    }
    handler();
  }
}
