#pragma once
// What escapes a handler of the window, or any code that a window procedure or a COM method runs,
// is reported there and never crosses into the system.
#include <utility>

namespace vevidav::ui {

// Reports the exception being handled; call it only inside a catch block. A failed allocation is
// the fatal memory report, which does not return; anything else is shown in an error box, and the
// program goes on.
void ReportEscapedException() noexcept;

// Forgets the size of the last allocation that failed, so that a report names only a size that
// failed after this call.
void ForgetFailedAllocation() noexcept;

// Runs a handler; what escapes it is reported. False when something escaped and its box was
// shown.
template <class Body>
bool RunHandler(Body&& body) noexcept {
  ForgetFailedAllocation();
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    ReportEscapedException();
    return false;
  }
}

}  // namespace vevidav::ui
