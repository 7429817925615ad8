#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/key_event.hpp"

namespace calcola {

// The bytes a terminal sends for one key, and the key event they stand for.
struct KeySequence {
    std::string bytes;
    KeyEvent key;
};

// The sequences known without asking the terminal's description: the xterm
// forms, plain and with each single modifier that has an event of its own,
// and the VT220, rxvt and Linux-console forms. No two of them share bytes.
// Combinations without an event (Shift+Left, Ctrl+Up, ...) are not listed:
// the decoder drops every complete sequence that it does not know.
std::vector<KeySequence> builtin_key_sequences();

// The event of a key pressed with Alt, or nothing when that combination has
// none: Alt works with letters (either case), digits, minus, equals and the
// function keys.
std::optional<KeyEvent> alt_key_for(KeyEvent key);

}  // namespace calcola
