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
    if (!held_) held_ = host_.take_key();
    return held_.has_value();
}

void Keyboard::discard_type_ahead() {
    held_.reset();
    if (mode_ == InputMode::console) host_.discard_type_ahead();
}

}  // namespace calcola
