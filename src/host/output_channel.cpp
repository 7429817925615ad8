/*
 * Collects output in a fixed buffer and passes it to the descriptor when the buffer fills or flush
 * is called. The first lasting failure sets a flag that turns later writes into no-ops.
 */
#include "host/output_channel.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace calcola {

OutputChannel::OutputChannel(int fd) : fd_(fd), buffer_(allocate_zeroed<char>(capacity)) {}

void OutputChannel::write(std::string_view bytes) {
    if (failed_) return;
    // Without a buffer each write goes straight to the descriptor, so output still appears, only
    // in more system calls.
    if (!buffer_) {
        send(bytes.data(), bytes.size());
        return;
    }
    while (!bytes.empty()) {
        const std::size_t taken = std::min(bytes.size(), capacity - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
        // Flushing as soon as the buffer is full leaves room at the start of each round, so
        // `taken` is at least 1 and the loop ends.
        if (used_ == capacity) flush();
    }
}

void OutputChannel::flush() {
    if (buffer_) send(buffer_.get(), used_);
    // Reset even when sending failed: the bytes are dropped, and the buffer cannot stay full.
    used_ = 0;
}

void OutputChannel::send(const char* bytes, std::size_t length) {
    std::size_t sent = 0;
    while (!failed_ && sent < length) {
        const ssize_t written = ::write(fd_, bytes + sent, length - sent);
        // A write may take only part of the bytes; the next round sends the rest from `sent` on.
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor left non-blocking: wait until the reader takes
            // more, however slow it is; only a closed or broken one fails.
            pollfd ready{fd_, POLLOUT, 0};
            const int result = ::poll(&ready, 1, -1);
            // A wait interrupted by a signal is no failure: the loop simply tries the write again.
            if (result < 0 && errno != EINTR) failed_ = true;
            if (result > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) failed_ = true;
        } else {
            failed_ = true;
        }
    }
}

}  // namespace calcola
