#include "posix/terminal/keyboard_device.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "posix/terminal/input_wait.hpp"

namespace calcola {
namespace {

constexpr int default_escape_delay = 50;
constexpr std::size_t most_delay_digits = 9;  // below 2^31 milliseconds

}  // namespace

int escape_delay_milliseconds(const char* escdelay) {
    if (escdelay == nullptr) return default_escape_delay;
    const std::string_view digits(escdelay);
    if (digits.empty() || digits.size() > most_delay_digits) return default_escape_delay;
    int milliseconds = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return default_escape_delay;
        milliseconds = milliseconds * 10 + (c - '0');
    }
    return milliseconds;
}

bool carriage_returns_read_as_line_feeds(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return false;
    return (settings.c_iflag & ICRNL) != 0 && (settings.c_iflag & IGNCR) == 0;
}

std::size_t bytes_waiting(int fd) {
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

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
    const std::size_t translated = std::min(typed_ahead_, static_cast<std::size_t>(count));
    std::replace(bytes, bytes + translated, std::uint8_t{'\n'}, std::uint8_t{'\r'});
    typed_ahead_ -= translated;
    pending_.insert(pending_.end(), bytes, bytes + count);
    return true;
}

std::optional<KeyEvent> KeyboardDevice::decode_pending() {
    while (!pending_.empty() || state_.dropping_sequence()) {
        Decoded decoded = decoder_.decode(pending_, false, state_);
        if (decoded.outcome == DecodeOutcome::partial) {
            if (read_bytes(escape_timeout_milliseconds_)) continue;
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
    typed_ahead_ = 0;
}

}  // namespace calcola
