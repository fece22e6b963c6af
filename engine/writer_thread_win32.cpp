/*
 * Counts the set bits of the process affinity mask, or gives 1 when GetProcessAffinityMask fails.
 */
#include <windows.h>

#include <bit>
#include <cstdint>

#include "engine/writer_thread.h"

namespace vevidav {

int ProcessorsToRunOn() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 1;
  return std::popcount(static_cast<std::uintptr_t>(process));
}

}  // namespace vevidav
