/*
 * Gathers small writes in one buffer and sends them on when the next would not fit or a flush is
 * asked for.
 */
#include "posix/streams/output_channel.hpp"

#include <cstring>
#include <optional>

#include "posix/streams/descriptor_writes.hpp"
#include "posix/streams/signals_held_off.hpp"

namespace calcola {

OutputChannel::OutputChannel(int fd) : fd_(fd), owned_(allocate_unfilled<char>(capacity)), buffer_(owned_.get()) {}

void OutputChannel::write(std::string_view bytes) {
    if (failed_) return;
    // What waits goes first, which keeps the order: with 65,000 bytes held, a write of 1,000
    // exceeds the 536 left.
    if (buffer_ != nullptr && bytes.size() > capacity - used_) flush();
    if (buffer_ == nullptr || bytes.size() > capacity) {
        send(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void OutputChannel::flush() {
    if (buffer_ != nullptr && used_ > 0) send(buffer_, used_);
    // Emptied even when the send failed, since those bytes are dropped.
    used_ = 0;
}

void OutputChannel::send(const char* bytes, std::size_t length) {
    if (failed_) return;
    std::optional<SignalsHeldOff> held;
    if (hold_off_signals_) held.emplace();
    if (!write_all(fd_, bytes, length)) failed_ = true;
}

}  // namespace calcola
