/*
 * Hands out bytes one at a time from a buffer that is refilled by a single read once it is empty.
 */
#include "posix/streams/input_stream.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace calcola {

std::optional<std::uint8_t> InputStream::take_buffered() {
    if (begin_ == end_) return std::nullopt;
    return static_cast<std::uint8_t>(buffer_[begin_++]);
}

void InputStream::refill() {
    // Reading over bytes not yet taken would lose them.
    if (begin_ != end_ || ended_) return;
    const ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;  // nothing yet
    if (count <= 0) {
        ended_ = true;
        return;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(count);
}

// A hangup or error also makes poll() return above zero, so the end counts as ready.
bool InputStream::descriptor_ready() const {
    pollfd watched{fd_, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

}  // namespace calcola
