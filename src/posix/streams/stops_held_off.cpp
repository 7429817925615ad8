/*
 * Blocks the stop signals for a scope by way of the thread's signal mask.
 */
#include "posix/streams/stops_held_off.hpp"

#include <pthread.h>

#include <initializer_list>

namespace calcola {

sigset_t stop_signal_set() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&stops, stop);
    return stops;
}

StopsHeldOff::StopsHeldOff() {
    const sigset_t stops = stop_signal_set();
    ::pthread_sigmask(SIG_BLOCK, &stops, &before_);
}

// Stops that were already blocked before the guard stay blocked after it.
StopsHeldOff::~StopsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace calcola
