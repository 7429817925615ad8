/*
 * Delivers key events one at a time, from the host's keys or, in stream mode, from the bytes of
 * standard input. An event that peek_key takes from the host stays in held_ until read_key hands
 * it out or discard_type_ahead drops it, which keeps the order of typing.
 */
#include "console/keyboard.hpp"

#include "console/console.hpp"
#include "console/host.hpp"

namespace calcola {

std::optional<KeyEvent> Keyboard::read_key() {
    if (mode_ == InputMode::stream) {
        if (!host_.input_ready()) console_.present();
        const std::optional<std::uint8_t> byte = host_.read_input_byte();
        if (!byte) return std::nullopt;
        return KeyEvent::character(*byte);
    }
    if (held_) {
        const KeyEvent key = *held_;
        held_.reset();
        return key;
    }
    if (std::optional<KeyEvent> waiting = host_.take_key()) return waiting;
    // About to block: everything written so far must be on the terminal.
    console_.present();
    return host_.wait_key();
}

bool Keyboard::peek_key() {
    if (mode_ == InputMode::stream) return false;
    // Taking another event while one is held would overwrite the first and lose it.
    if (!held_) held_ = host_.take_key();
    return held_.has_value();
}

void Keyboard::discard_type_ahead() {
    held_.reset();
    // In stream mode the unread bytes stay: they are input, not type-ahead.
    if (mode_ == InputMode::console) host_.discard_type_ahead();
}

void Keyboard::idle_until_key() {
    console_.present();
    host_.idle();
}

std::optional<std::string> poll_key(Keyboard& keyboard) {
    if (keyboard.mode() == InputMode::stream) {
        const std::optional<KeyEvent> byte = keyboard.read_key();
        if (!byte) return std::nullopt;
        return std::string(1, static_cast<char>(byte->code));
    }
    while (keyboard.peek_key()) {
        const KeyEvent key = *keyboard.read_key();
        switch (key.kind) {
            case KeyKind::character: return std::string(1, static_cast<char>(key.code));
            case KeyKind::extended: return std::string{'\0', static_cast<char>(key.code)};
            // Leaves only the switch; the loop goes on to the next event.
            case KeyKind::ctrl_break: break;
        }
    }
    return std::string();
}

}  // namespace calcola
