#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

namespace calcola {

// Events that signal handlers leave for the host to act on.
struct SignalEvents {
    bool break_requested = false;  // SIGINT from outside: Ctrl+Break
    bool resized = false;          // SIGWINCH
    bool continued = false;        // SIGCONT: redraw, the terminal was in other hands
};

// The terminal taken for the run and given back exactly as it was found, on
// every way out: the normal end, a fatal signal, a fault. With the keyboard
// on it, raw mode: no echo, no line editing, no signal characters (Ctrl+C
// and Ctrl+Z arrive as the bytes 3 and 26), no output processing. With only
// the screen on it, echo and line editing are off but Ctrl+C still
// interrupts, since no key is read from it.
//
// One session exists at a time; its state lives where signal handlers can
// reach it, and each handler only sets a flag, or restores the terminal and
// re-raises.
class TerminalSession {
  public:
    TerminalSession(int fd, bool keyboard_on_terminal);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The terminal's erase character, which its Backspace key sends.
    std::uint8_t erase_byte() const;
    // Bytes that put the terminal's modes back (scroll region, autowrap,
    // cursor); a fatal signal writes them before the settings are restored.
    void set_emergency_restore(const std::string& bytes);
    // The settings found at the start put back, after `final_bytes` are sent.
    void give_back(const std::string& final_bytes);

    // A descriptor that becomes readable when a signal arrives, for poll().
    static int wake_fd();
    // The events since the last call, cleared.
    static SignalEvents take_events();
};

// Handlers for the signals that end, stop or concern the program, installed
// for the whole run (with or without a terminal): broken pipes ignored.
void install_signal_handlers(bool break_key_from_sigint);

}  // namespace calcola
