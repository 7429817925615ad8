#pragma once

#include <atomic>

namespace calcola {

// What a signal handler shares with the rest of the program, on any thread:
// an atomic int, whose loads, stores and exchanges are lock-free and so may
// run inside a handler. Flags and counters alike are words, not bytes:
// RISC-V has atomic instructions for words only, and GCC makes a byte's
// exchange a call into libatomic there, which the compiler cannot promise
// to be lock-free. ARMv5 (Debian's armel) has no atomic instructions at
// all: GCC calls libgcc, which uses the kernel's compare-and-swap helper (a
// sequence that the kernel restarts when a signal interrupts it), lock-free
// as well, but known only to the running system. A unit test asks it there.
using SignalSafeWord = std::atomic<int>;
static_assert(ATOMIC_INT_LOCK_FREE != 0, "an atomic int is never lock-free: a handler could not share one");

}  // namespace calcola
