#pragma once

#include <vector>

#include "posix/terminfo/terminfo_entry.hpp"
#include "terminal/key_sequences.hpp"

namespace calcola {

// The key sequences that the terminfo entry of `terminal_name` declares for
// the keys that have events: the function keys F1..F12, the cursor and
// editing keys, Shift+Tab, the keypad's Enter and the Ctrl forms of the
// cursor and paging keys where the entry has them. Empty for a null, empty,
// unknown or unreadable name. Prints nothing, and leaves the terminfo state
// of the process as it found it, so it can be called again.
std::vector<KeySequence> terminfo_key_sequences(const char* terminal_name);
// The same from an entry already read.
std::vector<KeySequence> terminfo_key_sequences(const TerminfoEntry& entry);

}  // namespace calcola
