#pragma once

#include <optional>
#include <string_view>

#include "console/key_event.hpp"

namespace calcola {

// The modifier keys held with a key press, as a KeyboardEvent reports them.
namespace key_modifier {
inline constexpr unsigned shift = 1;
inline constexpr unsigned ctrl = 2;
inline constexpr unsigned alt = 4;
inline constexpr unsigned alt_graph = 8;  // AltGr: a layout's third level, a character key
inline constexpr unsigned meta = 16;      // the system's key (Windows, Command)
}  // namespace key_modifier

// One key press as the page's keyboard listener sees it.
struct BrowserKey {
    std::string_view key;   // KeyboardEvent.key, in UTF-8: "a", "é", "Enter", "F1", "ArrowLeft" ...
    std::string_view code;  // KeyboardEvent.code, the key's place: "KeyA", "Digit1", "Minus" ...
    unsigned modifiers = 0;
};

// The run time's key event for a key press, or nothing for a press that has
// none (a modifier alone, a combination outside the extended-key table, a key
// with the system's key held, which the browser or the desktop keep): the
// same events that the terminal's key decoder gives for the same keys.
// Ctrl+Break is Ctrl+Pause (the key a PC keyboard labels Pause/Break), also
// reported as "Cancel"; Ctrl+C is the character 3.
std::optional<KeyEvent> key_event_for(const BrowserKey& press);

}  // namespace calcola
