#include "host/terminal_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace calcola {
namespace {

// Everything a signal handler may touch: plain data, set up before the
// handlers can run.
struct SessionState {
    int fd = -1;
    bool active = false;
    termios found{};    // as the terminal was at the start
    termios running{};  // as the program runs it
    char restore_bytes[256] = {};
    std::size_t restore_length = 0;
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
    [[maybe_unused]] const ssize_t ignored = ::write(session.fd, session.restore_bytes, session.restore_length);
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

void on_continue(int) {
    const int saved_errno = errno;
    if (session.active) ::tcsetattr(session.fd, TCSANOW, &session.running);
    continue_flag = 1;
    wake();
    errno = saved_errno;
}

void on_stop(int signal_number) {
    const int saved_errno = errno;
    emergency_restore();
    std::signal(signal_number, SIG_DFL);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, signal_number);
    sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
    std::raise(signal_number);  // stops here until continued
    std::signal(signal_number, on_stop);
    errno = saved_errno;
}

void handle(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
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

termios running_settings(termios settings, bool keyboard_on_terminal) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (keyboard_on_terminal) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                                   IXON | IXOFF);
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

std::uint8_t TerminalSession::erase_byte() const {
    const cc_t erase = session.found.c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

void TerminalSession::set_emergency_restore(const std::string& bytes) {
    const std::size_t length = std::min(bytes.size(), sizeof session.restore_bytes);
    std::memcpy(session.restore_bytes, bytes.data(), length);
    session.restore_length = length;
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
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
    }
    SignalEvents events{break_flag != 0, resize_flag != 0, continue_flag != 0};
    break_flag = 0;
    resize_flag = 0;
    continue_flag = 0;
    return events;
}

void install_signal_handlers(bool break_key_from_sigint) {
    open_wake_pipe();
    std::signal(SIGPIPE, SIG_IGN);
    handle(SIGWINCH, on_flag_signal);
    handle(SIGCONT, on_continue);
    handle_unless_ignored(SIGTSTP, on_stop);
    handle_unless_ignored(SIGINT, break_key_from_sigint ? on_flag_signal : on_fatal_signal);
    for (const int ending : {SIGTERM, SIGHUP, SIGQUIT}) handle_unless_ignored(ending, on_fatal_signal);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(fault, on_fatal_signal);
}

}  // namespace calcola
