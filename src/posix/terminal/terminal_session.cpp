#include "posix/terminal/terminal_session.hpp"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "posix/streams/descriptor_writes.hpp"
#include "posix/streams/signals_held_off.hpp"
#include "posix/terminal/signal_safe_word.hpp"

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
    SignalSafeWord taken{0};  // 1: the settings for the run in force, as far as the program knows
    termios found{};          // as the terminal was at the start
    termios running{};        // as the program runs it
    RestoreBytes restore[2] = {};
    SignalSafeWord restore_in_use{0};
};

SessionState session;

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
    session.fd = fd;
    if (::tcgetattr(fd, &session.found) != 0) return;
    session.running = running_settings(session.found, keyboard_on_terminal);
    session.active = true;
    session.taken = 1;
    ::tcsetattr(fd, TCSADRAIN, &session.running);
}

TerminalSession::~TerminalSession() { give_back(""); }

void TerminalSession::set_emergency_restore(std::string_view bytes) {
    const int spare = 1 - session.restore_in_use.load();
    RestoreBytes& restore = session.restore[spare];
    restore.length = std::min(bytes.size(), sizeof restore.bytes);
    std::memcpy(restore.bytes, bytes.data(), restore.length);
    session.restore_in_use.store(spare);
}

void TerminalSession::give_back(const std::string& final_bytes) {
    if (!session.active) return;
    const SignalsHeldOff held;  // the last bytes and the settings, with no stop or ending signal between them
    write_all(session.fd, final_bytes.data(), final_bytes.size());
    session.active = false;
    session.taken = 0;
    ::tcsetattr(session.fd, TCSADRAIN, &session.found);
}

// Async-signal-safe: write(), tcsetattr(), tcgetpgrp() and getpgrp() only.
void give_terminal_back_now() {
    if (!session.active || session.taken.exchange(0) == 0) return;
    const RestoreBytes& restore = session.restore[session.restore_in_use.load()];
    write_all(session.fd, restore.bytes, restore.length);
    ::tcsetattr(session.fd, TCSANOW, &session.found);
}

void take_terminal_again_now() {
    if (!session.active) return;
    ::tcsetattr(session.fd, TCSANOW, &session.running);
    session.taken = 1;
}

bool terminal_in_background() {
    if (!session.active) return false;
    const pid_t foreground = ::tcgetpgrp(session.fd);
    return foreground > 0 && foreground != ::getpgrp();
}

std::uint8_t erase_character(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return 127;
    const cc_t erase = settings.c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? 127 : static_cast<std::uint8_t>(erase);
}

}  // namespace calcola
