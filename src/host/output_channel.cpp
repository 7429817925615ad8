#include "host/output_channel.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace calcola {

void OutputChannel::write(std::string_view bytes) {
    if (failed_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= flush_threshold) flush();
}

void OutputChannel::flush() {
    std::size_t sent = 0;
    while (!failed_ && sent < buffer_.size()) {
        const ssize_t written = ::write(fd_, buffer_.data() + sent, buffer_.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking: wait until the reader takes
            // more, however slow it is; only a closed or broken one fails.
            pollfd ready{fd_, POLLOUT, 0};
            const int result = ::poll(&ready, 1, -1);
            if (result < 0 && errno != EINTR) failed_ = true;
            if (result > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) failed_ = true;
        } else {
            failed_ = true;
        }
    }
    buffer_.clear();
}

}  // namespace calcola
