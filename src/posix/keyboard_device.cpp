#include "posix/keyboard_device.hpp"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/input_wait.hpp"

namespace calcola {
namespace {

// How long the rest of an escape sequence may take to arrive before a lone
// Esc is taken as the Esc key: terminals send a sequence in one write.
constexpr int escape_timeout_milliseconds = 50;

}  // namespace

// Reads what the keyboard has sent, waiting up to the timeout for it; false
// when nothing came.
bool KeyboardDevice::read_bytes(int timeout_milliseconds) {
    if (hung_up_ || !wait_until_readable(fd_, timeout_milliseconds)) return false;
    std::uint8_t bytes[4096];
    const ssize_t count = ::read(fd_, bytes, sizeof bytes);
    // In raw mode a read waits for a byte, so nothing read means the line
    // has hung up.
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) hung_up_ = true;
    if (count <= 0) return false;
    pending_.insert(pending_.end(), bytes, bytes + count);
    return true;
}

std::optional<KeyEvent> KeyboardDevice::decode_pending() {
    while (!pending_.empty() || state_.dropping_sequence()) {
        Decoded decoded = decoder_.decode(pending_, false, state_);
        if (decoded.outcome == DecodeOutcome::partial) {
            if (read_bytes(escape_timeout_milliseconds)) continue;
            decoded = decoder_.decode(pending_, true, state_);
            // A decoder always settles once the timer has run out; should it
            // not, the bytes are dropped rather than typed.
            if (decoded.outcome == DecodeOutcome::partial) decoded = {DecodeOutcome::dropped, {}, pending_.size()};
        }
        const std::size_t length = std::min(std::max<std::size_t>(decoded.length, 1), pending_.size());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(length));
        if (decoded.outcome == DecodeOutcome::key) return decoded.key;
        if (decoded.outcome == DecodeOutcome::refused) return KeyEvent::foreign_character();
    }
    return std::nullopt;
}

std::optional<KeyEvent> KeyboardDevice::take_key() {
    if (pending_.empty()) read_bytes(0);
    return decode_pending();
}

void KeyboardDevice::discard_type_ahead() {
    ::tcflush(fd_, TCIFLUSH);
    pending_.clear();
    state_ = {};
}

}  // namespace calcola
