#include "posix/terminal/signal_handling.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "posix/streams/signals_held_off.hpp"
#include "posix/terminal/signal_safe_word.hpp"
#include "posix/terminal/terminal_session.hpp"

namespace calcola {
namespace {

int wake_pipe[2] = {-1, -1};
// Set by a handler (1) and taken by take_signal_events, each with one
// exchange: a signal between reading a flag and clearing it would otherwise
// be lost.
SignalSafeWord break_flag{0};
SignalSafeWord resize_flag{0};
SignalSafeWord continue_flag{0};

// The thread that takes the terminal, draws on it and reads its keys; 0
// without a terminal.
std::atomic<pid_t> terminal_thread{0};
static_assert(sizeof(pid_t) == sizeof(int), "the thread's id is kept in a signal-safe word");
// Set while a stop is handled; the continues counted meanwhile tell a stop
// that happened from one that the system dropped.
SignalSafeWord stopping{0};
SignalSafeWord continues{0};

// Blocked while any handler runs, so that no handler runs inside another:
// every asynchronous signal that has one, but SIGCONT, which a stop waits
// for (its own handler blocks it). Set before the first handler is
// installed.
sigset_t held_in_handlers;

// Every signal but SIGINT whose default action ends the process and that is
// sent from outside: each hands the terminal back first, unless the program
// was started with it ignored. The real-time signals are added at run time.
constexpr int ending_signals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
};

// Stops from the keyboard's suspend key sent from outside, and from a job in
// the background that reads or sets the terminal.
constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The program's faults (signals_held_off.hpp) are handled even when started
// ignored, since the system would end the program on them all the same.

void wake() {
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    }
}

// A signal sent to the process may be taken by any of its threads (the
// evaluation's helpers too). The terminal's handlers run on the terminal's
// thread only, on its signal stack and under its mask (which holds stops off
// while it writes to the terminal), so another thread passes the signal on.
bool passed_to_terminal_thread(int signal_number) {
    const pid_t owner = terminal_thread.load();
    if (owner == 0 || owner == ::gettid()) return false;
    ::tgkill(::getpid(), owner, signal_number);
    return true;
}

sigset_t only(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    return set;
}

// The signal's default action from now on; the action it had before in
// `previous`.
void take_default_action(int signal_number, struct sigaction* previous) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal_number, &default_action, previous);
}

// The terminal handed back and the program ended by the signal's default
// action, here: the signal, blocked while its handler runs, is let through
// alone, so that no other signal waiting meanwhile (a stop, which would take
// the terminal again) is handled first.
void end_by(int signal_number) {
    give_terminal_back_now();
    take_default_action(signal_number, nullptr);
    std::raise(signal_number);
    const sigset_t this_signal = only(signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &this_signal, nullptr);
}

void on_fatal_signal(int signal_number) {
    if (passed_to_terminal_thread(signal_number)) return;
    end_by(signal_number);
}

void on_fault(int signal_number) { end_by(signal_number); }

// A SIGPIPE from the program's own write to a closed pipe comes from the
// system on its behalf (SI_USER with its own process id): that write fails
// with EPIPE and ends its output only. Sent by anyone else (kill, or passed
// on from another thread as SI_TKILL), it ends the program.
void on_broken_pipe(int, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid()) return;
    end_by(SIGPIPE);
}

void on_flag_signal(int signal_number) {
    if (passed_to_terminal_thread(signal_number)) return;
    const int saved_errno = errno;
    if (signal_number == SIGINT) break_flag = 1;
    if (signal_number == SIGWINCH) resize_flag = 1;
    wake();
    errno = saved_errno;
}

// The terminal taken again for the run; the host redraws.
void take_terminal_again() {
    take_terminal_again_now();
    continue_flag = 1;
    wake();
}

// The stop itself, by the signal's default action, with this signal alone
// let through meanwhile: the same signal sent again while stopped, or just
// after the continue, is a stop of the same kind while the terminal is given
// back, and never a handler inside this one. The system drops it at once for
// an orphaned process group.
void stop_by_default_action(int signal_number) {
    struct sigaction own {};
    take_default_action(signal_number, &own);
    std::raise(signal_number);  // pending: the handler's mask blocks it
    const sigset_t this_stop = only(signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &this_stop, nullptr);  // stops here until continued
    ::pthread_sigmask(SIG_BLOCK, &this_stop, nullptr);
    sigaction(signal_number, &own, nullptr);
}

// Continued in the background, the program stops again (SIGTTOU, as taking
// the terminal there would make it) and takes the terminal only in the
// foreground. The signal is raised for after this handler, since this one
// blocks it: the stops follow each other, never one inside another.
void take_terminal_unless_in_background(bool continued) {
    if (!terminal_in_background()) {
        take_terminal_again();
    } else if (continued) {
        std::raise(SIGTTOU);
    }
}

// A stop (SIGTSTP, or SIGTTIN and SIGTTOU when a job in the background
// touches the terminal) with the terminal given back meanwhile, SIGTTOU being
// held off so that a job in the background may do it. The terminal is taken
// again when the stop ends, and also when it never begins: the system drops
// stop signals for an orphaned process group.
void on_stop(int signal_number) {
    if (passed_to_terminal_thread(signal_number)) return;
    const int saved_errno = errno;
    stopping = 1;
    give_terminal_back_now();
    const int continues_before = continues.load();
    stop_by_default_action(signal_number);
    const bool continued = continues.load() != continues_before;
    stopping = 0;
    take_terminal_unless_in_background(continued);
    errno = saved_errno;
}

// SIGCONT during a stop is the stop's end, which the stop's handler takes;
// any other (after SIGSTOP, which no handler sees) takes the terminal again,
// since whoever stopped the program may have changed its settings.
void on_continue(int) {
    if (passed_to_terminal_thread(SIGCONT)) return;
    const int saved_errno = errno;
    ++continues;
    if (!stopping) take_terminal_unless_in_background(true);
    errno = saved_errno;
}

// Handlers run on a stack of their own, so that a fault from an exhausted
// stack (or from stack growth refused under a memory limit) still hands the
// terminal back. It serves the terminal's thread, which installs them.
void use_alternate_signal_stack() {
    alignas(16) static char stack_memory[64 * 1024];
    stack_t stack{};
    stack.ss_sp = stack_memory;
    stack.ss_size = sizeof stack_memory;
    sigaltstack(&stack, nullptr);
}

// Without a pipe a signal still ends a wait by interrupting it, unless it
// arrives just before the wait begins.
void open_wake_pipe() {
    if (wake_pipe[0] >= 0) return;
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
}

struct sigaction action_for(void (*handler)(int), const sigset_t& mask) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    return action;
}

// Installed with one call each, the previous action read back at once: one
// that was SIG_IGN is put back when `unless_ignored`. Every signal is blocked
// meanwhile (install_handlers), so that one sent in between waits, and is
// dropped if it was to be ignored.
void install(int signal_number, const struct sigaction& action, bool unless_ignored) {
    struct sigaction previous {};
    sigaction(signal_number, &action, &previous);
    if (unless_ignored && previous.sa_handler == SIG_IGN) sigaction(signal_number, &previous, nullptr);
}

void install_broken_pipe_handler(const sigset_t& mask) {
    struct sigaction action {};
    action.sa_sigaction = on_broken_pipe;
    action.sa_mask = mask;
    action.sa_flags = SA_RESTART | SA_ONSTACK | SA_SIGINFO;
    install(SIGPIPE, action, true);
}

sigset_t asynchronous_signals_handled() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : {SIGWINCH, SIGINT, SIGPIPE}) sigaddset(&signals, signal_number);
    for (const int stop : stop_signals) sigaddset(&signals, stop);
    for (const int ending : ending_signals) sigaddset(&signals, ending);
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) sigaddset(&signals, real_time);
    return signals;
}

void install_terminal_handlers(bool break_key_from_sigint) {
    held_in_handlers = asynchronous_signals_handled();
    install_broken_pipe_handler(held_in_handlers);
    install(SIGWINCH, action_for(on_flag_signal, held_in_handlers), false);
    install(SIGCONT, action_for(on_continue, held_in_handlers), false);
    for (const int stop : stop_signals) install(stop, action_for(on_stop, held_in_handlers), true);
    install(SIGINT, action_for(break_key_from_sigint ? on_flag_signal : on_fatal_signal, held_in_handlers), true);
    const struct sigaction ending = action_for(on_fatal_signal, held_in_handlers);
    for (const int signal_number : ending_signals) install(signal_number, ending, true);
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) install(real_time, ending, true);
    const struct sigaction fault = action_for(on_fault, held_in_handlers);
    for (const int signal_number : fault_signals) install(signal_number, fault, false);
}

}  // namespace

int signal_wake_fd() { return wake_pipe[0]; }

SignalEvents take_signal_events() {
    if (wake_pipe[0] >= 0) {
        char drained[64];
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {}
    }
    return {break_flag.exchange(0) != 0, resize_flag.exchange(0) != 0, continue_flag.exchange(0) != 0};
}

void install_signal_handlers(bool with_terminal, bool break_key_from_sigint) {
    sigset_t every_signal;
    sigset_t before;
    sigfillset(&every_signal);
    ::pthread_sigmask(SIG_BLOCK, &every_signal, &before);
    if (with_terminal) {
        terminal_thread = ::gettid();
        open_wake_pipe();
        use_alternate_signal_stack();
        install_terminal_handlers(break_key_from_sigint);
    } else {
        sigset_t none;
        sigemptyset(&none);
        install_broken_pipe_handler(none);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace calcola
