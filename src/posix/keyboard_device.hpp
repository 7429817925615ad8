#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_event.hpp"
#include "terminal/key_decoder.hpp"

namespace calcola {

// The keyboard on a terminal: the bytes it sends, read from its descriptor,
// decoded into key events. The escape timer lives here: the rest of a
// sequence may take a moment to arrive before a lone Esc counts as the key.
class KeyboardDevice {
  public:
    // Room for one read of the keyboard on top of a partial sequence, taken
    // at the start so that reading keys needs no memory later.
    static constexpr std::size_t pending_reserve = 8 * 1024;

    KeyboardDevice(int fd, KeyDecoder decoder) : fd_(fd), decoder_(std::move(decoder)) {
        pending_.reserve(pending_reserve);
    }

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
    bool hung_up_ = false;
};

}  // namespace calcola
