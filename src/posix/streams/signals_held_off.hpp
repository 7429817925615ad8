#pragma once

#include <csignal>

namespace calcola {

// The program's own faults: taken on the thread that caused them, and never
// held off, as the system would end the program on one at once, its handler
// unrun, the terminal not handed back.
inline constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Every signal but the faults held off on this thread while a guard lives;
// one that comes meanwhile acts as the guard goes. What is written to the
// terminal under a guard therefore reaches it whole: a stop or an ending
// signal hands the terminal back only between such writes, so its restore
// bytes never land inside a half-written control sequence or character (a
// write to a terminal that has no room is cut short where a signal comes).
// Guards nest.
class SignalsHeldOff {
  public:
    SignalsHeldOff();
    ~SignalsHeldOff();
    SignalsHeldOff(const SignalsHeldOff&) = delete;
    SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

  private:
    sigset_t before_;
};

}  // namespace calcola
