#pragma once

namespace calcola {

// Events that the signal handlers leave for the host to act on.
struct SignalEvents {
    bool break_requested = false;  // SIGINT from outside: Ctrl+Break
    bool resized = false;          // SIGWINCH
    bool continued = false;        // SIGCONT, or a stop the system dropped: redraw, the terminal was given back
};

// The handlers for the whole run, installed once by the thread that takes
// the terminal. Always: a write to a closed pipe fails with EPIPE and ends
// that output only, while a SIGPIPE sent from outside ends the program as
// its default action does. With a terminal besides, on a signal stack of
// their own: every signal whose default action ends the process hands the
// terminal back first and ends the program by it; a stop hands it back and
// takes it again when continued; SIGINT is Ctrl+Break when
// `break_key_from_sigint`, and SIGWINCH a resize. Without a terminal every
// other signal keeps its default action, which does the same with nothing to
// hand back. A signal the program was started with ignored stays ignored
// (the faults excepted, which the system would not ignore).
//
// No handler runs inside another (SIGCONT aside, which a stop waits for),
// and each runs on the terminal's thread, to which the others pass the
// signals they take.
void install_signal_handlers(bool with_terminal, bool break_key_from_sigint);

// A descriptor that becomes readable when a signal arrives, for poll(); -1
// without a terminal (or without a pipe).
int signal_wake_fd();

// The events since the last call, cleared.
SignalEvents take_signal_events();

}  // namespace calcola
