#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace calcola {

// The terminal taken for the run and given back exactly as it was found, on
// every way out: the normal end, a fatal signal, a fault, a stop. With the
// keyboard on it, raw mode: no echo, no line editing, no signal characters
// (Ctrl+C and Ctrl+Z arrive as the bytes 3 and 26), no output processing.
// With only the screen on it, echo and line editing are off but Ctrl+C still
// interrupts, since no key is read from it.
//
// One session exists at a time; its state lives where the signal handlers
// (signal_handling.hpp) can reach it through the two functions below.
class TerminalSession {
  public:
    TerminalSession(int fd, bool keyboard_on_terminal);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Bytes that put the terminal's modes back and leave the screen's text on
    // it; a fatal signal or a stop writes them before the settings are
    // restored. Up to 16 KiB; may be set again at any time.
    void set_emergency_restore(std::string_view bytes);
    // The settings found at the start put back, after `final_bytes` are sent.
    void give_back(const std::string& final_bytes);
};

// For the signal handlers, async-signal-safe; each does nothing without a
// session. The emergency restore's bytes sent and the settings found at the
// start put back, unless the terminal has been given back already (a stop
// that comes while stopped gives back nothing more):
void give_terminal_back_now();
// The settings for the run put back, as when a stop ends:
void take_terminal_again_now();
// Whether the terminal is the program's controlling terminal and another
// process group is in its foreground: taking it would stop the program.
bool terminal_in_background();

// The erase character of the terminal on `fd`, which its Backspace key
// sends: 127 where it has none or `fd` is no terminal.
std::uint8_t erase_character(int fd);

}  // namespace calcola
