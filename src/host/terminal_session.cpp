#include "host/terminal_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace calcola {
namespace {

// What a fatal signal sends to the terminal. Two of them: the host fills
// the one not in use and then switches, so that a handler never sends one
// half written.
struct RestoreBytes {
    char bytes[16 * 1024];
    std::size_t length;
};

// Everything a signal handler may touch: plain data, set up before the
// handlers can run.
struct SessionState {
    int fd = -1;
    bool active = false;
    termios found{};    // as the terminal was at the start
    termios running{};  // as the program runs it
    RestoreBytes restore[2] = {};
    std::atomic<int> restore_in_use{0};
};

SessionState session;
int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t resize_flag = 0;
volatile std::sig_atomic_t continue_flag = 0;

void wake() {
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    }
}

// Async-signal-safe: write() and tcsetattr() only.
void emergency_restore() {
    if (!session.active) return;
    const RestoreBytes& restore = session.restore[session.restore_in_use.load()];
    std::size_t sent = 0;
    while (sent < restore.length) {
        const ssize_t written = ::write(session.fd, restore.bytes + sent, restore.length - sent);
        if (written <= 0 && errno != EINTR) break;
        if (written > 0) sent += static_cast<std::size_t>(written);
    }
    ::tcsetattr(session.fd, TCSANOW, &session.found);
}

void on_flag_signal(int signal_number) {
    const int saved_errno = errno;
    if (signal_number == SIGINT) break_flag = 1;
    if (signal_number == SIGWINCH) resize_flag = 1;
    wake();
    errno = saved_errno;
}

void on_fatal_signal(int signal_number) {
    emergency_restore();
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
    if (session.active) ::tcsetattr(session.fd, TCSANOW, &session.running);
    continue_flag = 1;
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
    emergency_restore();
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

termios running_settings(termios settings, bool keyboard_on_terminal) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (keyboard_on_terminal) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        settings.c_iflag &=
            ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    }
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return settings;
}

}  // namespace

TerminalSession::TerminalSession(int fd, bool keyboard_on_terminal) {
    open_wake_pipe();
    session.fd = fd;
    if (::tcgetattr(fd, &session.found) != 0) return;
    session.running = running_settings(session.found, keyboard_on_terminal);
    session.active = true;
    ::tcsetattr(fd, TCSADRAIN, &session.running);
}

TerminalSession::~TerminalSession() { give_back(""); }

std::uint8_t erase_character(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return 127;
    const cc_t erase = settings.c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

void TerminalSession::set_emergency_restore(std::string_view bytes) {
    const int spare = 1 - session.restore_in_use.load();
    RestoreBytes& restore = session.restore[spare];
    restore.length = std::min(bytes.size(), sizeof restore.bytes);
    std::memcpy(restore.bytes, bytes.data(), restore.length);
    session.restore_in_use.store(spare);
}

void TerminalSession::give_back(const std::string& final_bytes) {
    if (!session.active) return;
    std::size_t sent = 0;
    while (sent < final_bytes.size()) {
        const ssize_t written = ::write(session.fd, final_bytes.data() + sent, final_bytes.size() - sent);
        if (written <= 0 && errno != EINTR) break;
        if (written > 0) sent += static_cast<std::size_t>(written);
    }
    session.active = false;
    ::tcsetattr(session.fd, TCSADRAIN, &session.found);
}

int TerminalSession::wake_fd() { return wake_pipe[0]; }

SignalEvents TerminalSession::take_events() {
    if (wake_pipe[0] >= 0) {
        char drained[64];
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {}
    }
    SignalEvents events{break_flag != 0, resize_flag != 0, continue_flag != 0};
    break_flag = 0;
    resize_flag = 0;
    continue_flag = 0;
    return events;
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
