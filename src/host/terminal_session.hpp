#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace calcola {

// Events that signal handlers leave for the host to act on.
struct SignalEvents {
    bool break_requested = false;  // SIGINT from outside: Ctrl+Break
    bool resized = false;          // SIGWINCH
    bool continued = false;        // SIGCONT, or a stop the system dropped: redraw, the terminal was given back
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

    // Bytes that put the terminal's modes back (scroll region, autowrap,
    // cursor, the keyboard's modes) and leave the screen's text on it; a
    // fatal signal writes them before the settings are restored. Up to 16 KiB;
    // may be set again at any time.
    void set_emergency_restore(std::string_view bytes);
    // The settings found at the start put back, after `final_bytes` are sent.
    void give_back(const std::string& final_bytes);

    // A descriptor that becomes readable when a signal arrives, for poll().
    static int wake_fd();
    // The events since the last call, cleared.
    static SignalEvents take_events();
};

// The erase character of the terminal on `fd`, which its Backspace key
// sends: 127 where it has none or `fd` is no terminal.
std::uint8_t erase_character(int fd);

// Handlers for the signals that end, stop or concern the program, installed
// for the whole run (with or without a terminal), on a signal stack of their
// own: every signal whose default action ends the process hands the
// terminal back first; broken pipes are ignored.
void install_signal_handlers(bool break_key_from_sigint);

}  // namespace calcola
