#pragma once

#include <optional>
#include <string>

#include "console/key_event.hpp"

namespace calcola {

class Console;
class Host;

enum class InputMode { console, stream };

// The keyboard layer: key events from the console, oldest first, or, in
// input stream mode, the bytes of standard input as character events.
class Keyboard {
  public:
    Keyboard(Host& host, Console& console, InputMode mode) : host_(host), console_(console), mode_(mode) {}

    InputMode mode() const { return mode_; }

    // Waits for the next key event and takes it. In input stream mode the
    // next byte of standard input (the byte 0 included), or nothing at its end.
    std::optional<KeyEvent> read_key();
    // Whether a key event is waiting, without waiting; an event found is
    // held for the next read_key. Always false in input stream mode.
    bool peek_key();
    // Drops every key typed and not yet read, the held one included.
    void discard_type_ahead();
    // Lets a loop over poll_key wait without spinning: shows the screen and
    // blocks until a key may have arrived or a short while has passed.
    void idle_until_key();

  private:
    Host& host_;
    Console& console_;
    InputMode mode_;
    std::optional<KeyEvent> held_;
};

// The key waiting on the console as a text, without waiting: empty when
// none is waiting, one byte for a character, the byte 0 and the key code for
// an extended key (so the byte 0 twice for a character that code page 437
// lacks); Ctrl+Break is passed over. In input stream mode the next
// byte of standard input, or nothing once it has ended: the caller ends
// the program normally then.
std::optional<std::string> poll_key(Keyboard& keyboard);

}  // namespace calcola
