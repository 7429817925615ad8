#pragma once

#include <cstddef>

#include "console/c_storage.hpp"
#include "console/error_messages.hpp"

namespace calcola {

class Console;
class Host;
class Keyboard;

// Memory kept from the start for the ending after memory has run out: the
// host may need some to draw the key prompt and give the terminal back.
inline constexpr std::size_t ending_reserve_bytes = 32 * 1024;

// The ways the program ends after start-up, and their closing steps. Each
// ends the process through the host; none returns.
class Termination {
  public:
    // `storage_site` is the location that a lack of memory outside the
    // digit array is reported at.
    Termination(Host& host, Console& console, Keyboard& keyboard, bool keyboard_and_screen_are_console,
                CodeLocation storage_site);

    // The normal end: nothing more is printed.
    [[noreturn]] void end_program();
    // The error report for `code` located at `where`, then the closing steps.
    [[noreturn]] void raise_error(int code, CodeLocation where);
    // The break key in an entry: "*Break*" right after the typed text.
    [[noreturn]] void break_program();
    // Memory has run out for a request of the run time or the host: the
    // reserve is given up for the ending, then "Out of memory" at the
    // storage site. Run out again while ending, the host only ends.
    [[noreturn]] void out_of_memory();

    int pending_error_code() const { return pending_error_code_; }

  private:
    void begin_ending(int code);
    [[noreturn]] void closing_steps();
    void show_key_prompt();

    Host& host_;
    Console& console_;
    Keyboard& keyboard_;
    bool key_prompt_allowed_;
    CodeLocation storage_site_;
    CStorage<char> ending_reserve_;  // null once given up, or when it could not be had
    int pending_error_code_ = 0;
    bool ending_ = false;
};

}  // namespace calcola
