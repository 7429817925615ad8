#pragma once

#include "console/error_messages.hpp"

namespace calcola {

class Console;
class Host;
class Keyboard;

// Thrown by the closing steps once the program has ended: it unwinds the
// calculator to the entry point, which returns the status to the host.
struct ProgramEnd {
    int exit_status = 0;
};

// The three ways the program ends after start-up, and their closing steps.
class Termination {
  public:
    Termination(Host& host, Console& console, Keyboard& keyboard, bool keyboard_and_screen_are_console)
        : host_(host), console_(console), keyboard_(keyboard), key_prompt_allowed_(keyboard_and_screen_are_console) {}

    // The normal end: nothing more is printed.
    [[noreturn]] void end_program();
    // The error report for `code` located at `where`, then the closing steps.
    [[noreturn]] void raise_error(int code, CodeLocation where);
    // The break key in an entry: "*Break*" right after the typed text.
    [[noreturn]] void break_program();

    int pending_error_code() const { return pending_error_code_; }

  private:
    [[noreturn]] void closing_steps();
    void show_key_prompt();

    Host& host_;
    Console& console_;
    Keyboard& keyboard_;
    bool key_prompt_allowed_;
    int pending_error_code_ = 0;
};

}  // namespace calcola
