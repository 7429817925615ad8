#pragma once

namespace calcola {

// Events that the signal handlers leave for the host to act on.
struct SignalEvents {
    bool break_requested = false;  // SIGINT from outside: Ctrl+Break
    bool resized = false;          // SIGWINCH
    bool continued = false;        // SIGCONT, or a stop the system dropped: redraw, the terminal was given back
};

// Handlers for the signals that end, stop or concern the program, installed
// for the whole run (with or without a terminal), on a signal stack of their
// own. Each handler only sets a flag, or hands the terminal back
// (terminal_session.hpp) and re-raises: every signal whose default action
// ends the process hands the terminal back first; a stop hands it back and
// takes it again when continued; broken pipes are ignored.
void install_signal_handlers(bool break_key_from_sigint);

// A descriptor that becomes readable when a signal arrives, for poll(); -1
// before the handlers are installed (or without a pipe).
int signal_wake_fd();

// The events since the last call, cleared.
SignalEvents take_signal_events();

}  // namespace calcola
