/*
 * Counts the CPUs this process may run on, or 1 when the mask cannot be read.
 */
#include <sched.h>

#include "engine/writer_thread.h"

namespace vevidav {

int ProcessorsToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

}  // namespace vevidav
