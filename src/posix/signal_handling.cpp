#include "posix/signal_handling.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "posix/terminal_session.hpp"

namespace calcola {
namespace {

int wake_pipe[2] = {-1, -1};
// Lock-free, so that a handler may set them and take_signal_events may take
// each with one exchange: a signal between reading a flag and clearing it
// would otherwise be lost.
std::atomic<bool> break_flag{false};
std::atomic<bool> resize_flag{false};
std::atomic<bool> continue_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void wake() {
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    }
}

void on_flag_signal(int signal_number) {
    const int saved_errno = errno;
    if (signal_number == SIGINT) break_flag = true;
    if (signal_number == SIGWINCH) resize_flag = true;
    wake();
    errno = saved_errno;
}

void on_fatal_signal(int signal_number) {
    give_terminal_back_now();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void handle(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigaction(signal_number, &action, nullptr);
}

// The terminal taken again for the run; the host redraws.
void take_terminal_again() {
    take_terminal_again_now();
    continue_flag = true;
    wake();
}

void on_continue(int) {
    const int saved_errno = errno;
    take_terminal_again();
    errno = saved_errno;
}

// A stop (SIGTSTP, or SIGTTIN and SIGTTOU when a job in the background
// touches the terminal) with the terminal given back meanwhile. SIGTTOU is
// held off while it is given back, so that a job in the background may do it.
// The terminal is taken again when the stop ends, and also when it never
// begins: the system drops stop signals for an orphaned process group.
void on_stop(int signal_number) {
    const int saved_errno = errno;
    sigset_t before;
    sigset_t output_stop;
    sigemptyset(&output_stop);
    sigaddset(&output_stop, SIGTTOU);
    sigprocmask(SIG_BLOCK, &output_stop, &before);
    give_terminal_back_now();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    std::signal(signal_number, SIG_DFL);
    sigset_t this_stop;
    sigemptyset(&this_stop);
    sigaddset(&this_stop, signal_number);
    sigprocmask(SIG_UNBLOCK, &this_stop, nullptr);
    std::raise(signal_number);  // stops here until continued
    handle(signal_number, on_stop);
    take_terminal_again();
    errno = saved_errno;
}

// Handlers run on a stack of their own, so that a fault from an exhausted
// stack (or from stack growth refused under a memory limit) still hands the
// terminal back. It serves the thread that installs the handlers, the one
// that takes the terminal.
void use_alternate_signal_stack() {
    alignas(16) static char stack_memory[64 * 1024];
    stack_t stack{};
    stack.ss_sp = stack_memory;
    stack.ss_size = sizeof stack_memory;
    sigaltstack(&stack, nullptr);
}

// A signal that the program was started with ignored (nohup, a shell's
// background job) stays ignored.
void handle_unless_ignored(int signal_number, void (*handler)(int)) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    handle(signal_number, handler);
}

void open_wake_pipe() {
    if (wake_pipe[0] >= 0) return;
    if (::pipe(wake_pipe) != 0) return;
    for (const int fd : wake_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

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

// Faults of the program itself: handled even when started ignored, since the
// system would end the program on them all the same.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

}  // namespace

int signal_wake_fd() { return wake_pipe[0]; }

SignalEvents take_signal_events() {
    if (wake_pipe[0] >= 0) {
        char drained[64];
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {}
    }
    return {break_flag.exchange(false), resize_flag.exchange(false), continue_flag.exchange(false)};
}

void install_signal_handlers(bool break_key_from_sigint) {
    open_wake_pipe();
    use_alternate_signal_stack();
    std::signal(SIGPIPE, SIG_IGN);
    handle(SIGWINCH, on_flag_signal);
    handle(SIGCONT, on_continue);
    for (const int stop : stop_signals) handle_unless_ignored(stop, on_stop);
    handle_unless_ignored(SIGINT, break_key_from_sigint ? on_flag_signal : on_fatal_signal);
    for (const int ending : ending_signals) handle_unless_ignored(ending, on_fatal_signal);
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) {
        handle_unless_ignored(real_time, on_fatal_signal);
    }
    for (const int fault : fault_signals) handle(fault, on_fatal_signal);
}

}  // namespace calcola
