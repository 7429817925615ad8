/*
 * Turns the next key event into a text of zero, one or two bytes, and gives a polling loop its
 * pause between tries.
 */
#include "console/key_poll.hpp"

#include "console/runtime.hpp"
#include "console/host.hpp"

namespace calcola {

std::string poll_key(Runtime& runtime) {
    Keyboard& keyboard = runtime.keyboard;
    if (keyboard.mode() == InputMode::stream) {
        const std::optional<KeyEvent> byte = keyboard.read_key();
        if (!byte) runtime.termination.end_program();
        return std::string(1, static_cast<char>(byte->code));
    }
    // peek_key holds the event it finds, so read_key here returns at once.
    while (keyboard.peek_key()) {
        const KeyEvent key = *keyboard.read_key();
        switch (key.kind) {
            case KeyKind::character: return std::string(1, static_cast<char>(key.code));
            // The braces keep the byte 0: F1 gives 0, 59.
            case KeyKind::extended: return std::string{'\0', static_cast<char>(key.code)};
            case KeyKind::ctrl_break: break;
        }
    }
    return {};
}

void idle_until_key(Runtime& runtime) {
    runtime.console.present();
    runtime.host.idle();
}

}  // namespace calcola
