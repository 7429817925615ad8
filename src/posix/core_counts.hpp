#pragma once

#include "console/processor_cores.hpp"

namespace calcola {

// The cores this process may run on (its CPU affinity: taskset, a
// container), at least 1. Asked once; the answer is kept.
unsigned allowed_core_count();

// Of those, the ones that no other runnable thread of the machine wants
// right now, by the kernel's count of runnable threads (this one included),
// at least 1. A snapshot: it costs one read of a small file and says
// nothing about the next milliseconds.
unsigned idle_core_count();

// Both counts, as the host reports them.
inline ProcessorCores processor_cores_now() { return {allowed_core_count(), idle_core_count()}; }

}  // namespace calcola
