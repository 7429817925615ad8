/*
 * Swaps the thread's signal mask for a scope.
 */
#include "posix/streams/signals_held_off.hpp"

#include <pthread.h>

namespace calcola {

SignalsHeldOff::SignalsHeldOff() {
    sigset_t held;
    sigfillset(&held);
    for (const int fault : fault_signals) sigdelset(&held, fault);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

// Restoring the saved mask, not unblocking, lets an inner guard end without lifting the outer
// one's hold.
SignalsHeldOff::~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace calcola
