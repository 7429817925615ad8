#include "posix/terminal/signal_safe_word.hpp"

#include <gtest/gtest.h>

namespace calcola {
namespace {

// Where the compiler cannot promise it (armel, whose atomics are the
// kernel's helpers), only the running system can say that the word that the
// signal handlers share is lock-free.
TEST(SignalSafeWord, IsLockFreeOnTheRunningSystem) { EXPECT_TRUE(SignalSafeWord{}.is_lock_free()); }

}  // namespace
}  // namespace calcola
