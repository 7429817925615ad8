#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_event.hpp"
#include "terminal/key_decoder.hpp"

namespace calcola {

// How long the rest of an escape sequence may take to arrive before a lone
// Esc is taken as the Esc key, in milliseconds, as ESCDELAY says it for
// curses programs: a whole number of them. Unset or unreadable (not digits
// alone, or more than nine of them), 50: terminals send a sequence in one
// write.
int escape_delay_milliseconds(const char* escdelay);

// Whether the line discipline of the terminal on `fd` turns a typed carriage
// return into a line feed (ICRNL), as it does before the terminal is taken.
bool carriage_returns_read_as_line_feeds(int fd);
// The bytes waiting to be read from `fd` now.
std::size_t bytes_waiting(int fd);

// The keyboard on a terminal: the bytes it sends, read from its descriptor,
// decoded into key events. The escape timer lives here: the rest of a
// sequence may take a moment to arrive before a lone Esc counts as the key.
class KeyboardDevice {
  public:
    // Room for one read of the keyboard on top of a partial sequence, taken
    // at the start so that reading keys needs no memory later.
    static constexpr std::size_t pending_reserve = 8 * 1024;

    KeyboardDevice(int fd, KeyDecoder decoder, int escape_timeout_milliseconds = escape_delay_milliseconds(nullptr))
        : fd_(fd), decoder_(std::move(decoder)), escape_timeout_milliseconds_(escape_timeout_milliseconds) {
        pending_.reserve(pending_reserve);
    }

    // The next `count` bytes were typed before the terminal was taken, while
    // its line discipline turned a carriage return into a line feed
    // (`cr_read_as_lf`): they are read as typed, each line feed among them an
    // Enter. A Ctrl+J typed later is a Ctrl+J.
    void read_typed_ahead(std::size_t count, bool cr_read_as_lf) { typed_ahead_ = cr_read_as_lf ? count : 0; }

    int fd() const { return fd_; }
    // The next key event from what the terminal has sent, without waiting
    // for the user (only, briefly, for the rest of an escape sequence). A
    // typed character that code page 437 lacks is KeyEvent::foreign_character.
    std::optional<KeyEvent> take_key();
    // Bytes read and not yet decoded: a key may be waiting.
    bool has_pending_bytes() const { return !pending_.empty(); }
    // Drops what was typed and not yet read, in the terminal's queue too.
    void discard_type_ahead();
    // Whether the terminal has hung up: nothing can be read from it any more.
    bool hung_up() const { return hung_up_; }

  private:
    bool read_bytes(int timeout_milliseconds);
    std::optional<KeyEvent> decode_pending();

    int fd_;
    KeyDecoder decoder_;
    std::vector<std::uint8_t> pending_;  // read, not yet decoded
    KeyDecoderState state_;              // where a long sequence being dropped stands
    int escape_timeout_milliseconds_;
    std::size_t typed_ahead_ = 0;  // bytes still to read whose line feeds were carriage returns
    bool hung_up_ = false;
};

}  // namespace calcola
