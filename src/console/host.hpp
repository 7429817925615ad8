#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/c_storage.hpp"
#include "console/key_event.hpp"
#include "console/screen.hpp"
#include "console/time_of_day.hpp"

namespace calcola {

// How a host that cannot end the process, a test device, ends the program:
// its `end` throws this, and run_program returns the status it carries.
struct ProgramEnd {
    int exit_status = 0;
};

// Everything the run time asks of the outside world: the console. The POSIX
// host implements it on a terminal and POSIX streams, the web host in a
// browser's page; a scripted device serves the tests. What the evaluation
// shares its work out to is not the console's: each host provides it beside
// this (parallel/compute_services.hpp).
class Host {
  public:
    virtual ~Host() = default;

    // Whether standard input and standard output are the console (the
    // terminal); asked once, before the calculator starts.
    virtual bool input_is_console() = 0;
    virtual bool output_is_console() = 0;

    // Standard output as a byte stream: stream-mode output, the bell, the
    // error report. Buffered; a failed write is ignored.
    virtual void write_output(std::string_view bytes) = 0;
    // The text of the entry that Enter has just ended, written to standard
    // output in stream mode. A device that echoed it on the very line that
    // standard output writes on may leave the echo standing as that text
    // rather than have it typed twice.
    virtual void write_entry(std::string_view text) { write_output(text); }

    // Standard input as a byte stream (input stream mode): the next byte, or
    // nothing once it has ended.
    virtual std::optional<std::uint8_t> read_input_byte() = 0;
    // Whether read_input_byte would answer at once, without waiting.
    virtual bool input_ready() = 0;

    // Makes the screen device show the model as it stands (cells, cursor and
    // its shape) and sends all buffered output on its way.
    virtual void present(const Screen& screen) = 0;
    // The cursor is about to leave its row of the screen model (a newline, or
    // a character written past a full row), which may scroll the text window.
    // A device whose terminal keeps what scrolls off its top may draw the
    // screen here, so that no row leaves before it was shown. Screen mode
    // only; it changes nothing of the model, and by default does nothing.
    virtual void leaving_row(const Screen&) {}

    // The keyboard of the console. take_key returns a waiting key event
    // without waiting; wait_key blocks until one arrives.
    virtual std::optional<KeyEvent> take_key() = 0;
    virtual KeyEvent wait_key() = 0;
    // Blocks until a key may be waiting or a short while has passed, so that
    // a loop that polls the keyboard does not spin.
    virtual void idle() = 0;
    // Drops every key typed and not yet read.
    virtual void discard_type_ahead() = 0;

    virtual TimeOfDay time_of_day() = 0;
    // Waits about this long, whatever arrives meanwhile.
    virtual void pause(int milliseconds) = 0;

    // Storage for an array of `count` doubles, zero-filled, or null when the
    // host cannot give it; it never throws.
    virtual CStorage<double> allocate_doubles(std::size_t count) = 0;

    // Gives the terminal back as it was found (settings, cursor, scroll
    // region) with all output flushed, and ends the process with this status;
    // called again while ending, it only ends. A test device throws
    // ProgramEnd instead. Nothing else is unwound: the program's objects are
    // left as they stand.
    [[noreturn]] virtual void end(int exit_status) = 0;
};

}  // namespace calcola
