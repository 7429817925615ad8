#pragma once

#include <csignal>

namespace calcola {

// The stop signals (SIGTSTP, SIGTTIN, SIGTTOU) held off on this thread while
// a guard lives; one that comes meanwhile acts as the guard goes. What is
// written to the terminal under a guard therefore reaches it whole: a stop
// hands the terminal back only between such writes, so its restore bytes
// never land inside a half-written control sequence. Guards nest.
class StopsHeldOff {
  public:
    StopsHeldOff();
    ~StopsHeldOff();
    StopsHeldOff(const StopsHeldOff&) = delete;
    StopsHeldOff& operator=(const StopsHeldOff&) = delete;

  private:
    sigset_t before_;
};

// The three stop signals as a set; async-signal-safe.
sigset_t stop_signal_set();

}  // namespace calcola
