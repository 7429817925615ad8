/*
 * Gathers bytes until the buffer fills or is flushed, or sends them directly when there is no
 * buffer; after one failed send, nothing more is sent.
 */
#include "posix/output_channel.hpp"

#include <algorithm>
#include <cstring>

#include "posix/descriptor_writes.hpp"

namespace calcola {

OutputChannel::OutputChannel(int fd) : fd_(fd), buffer_(allocate_unfilled<char>(capacity)) {}

void OutputChannel::write(std::string_view bytes) {
    if (failed_) return;
    if (!buffer_) {
        send(bytes.data(), bytes.size());
        return;
    }
    while (!bytes.empty()) {
        const std::size_t taken = std::min(bytes.size(), capacity - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
        if (used_ == capacity) flush();
    }
}

void OutputChannel::flush() {
    if (buffer_) send(buffer_.get(), used_);
    // Reset even after a failed send: with used_ left at capacity, the loop in write() would take
    // 0 bytes forever.
    used_ = 0;
}

void OutputChannel::send(const char* bytes, std::size_t length) {
    if (!failed_ && !write_all(fd_, bytes, length)) failed_ = true;
}

}  // namespace calcola
