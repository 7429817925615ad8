#pragma once

#include <string>

namespace calcola {

struct Runtime;

// The key waiting on the console as a text, without waiting: empty when
// none is waiting, one byte for a character, the byte 0 and the key code for
// an extended key; Ctrl+Break is passed over. In input stream mode the next
// byte of standard input, and its end ends the program normally.
std::string poll_key(Runtime& runtime);

// Lets a loop over poll_key wait without spinning: shows the screen and
// blocks until a key may have arrived or a short while has passed.
void idle_until_key(Runtime& runtime);

}  // namespace calcola
