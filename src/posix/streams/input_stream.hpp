#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace calcola {

// Standard input read as a byte stream in large reads. Never waits itself:
// the host waits for the descriptor to be readable and then refills.
class InputStream {
  public:
    explicit InputStream(int fd) : fd_(fd) {}

    int fd() const { return fd_; }
    // A byte of the last read, never waiting: none once they are all taken.
    std::optional<std::uint8_t> take_buffered();
    // Reads once what the descriptor has (nothing when interrupted, or when a
    // descriptor that does not block has nothing yet); at its end, or on
    // any other error, the stream has ended.
    void refill();
    bool ended() const { return ended_; }
    // Whether take_buffered, or the end, would answer without a read.
    bool answers_without_read() const { return begin_ != end_ || ended_; }
    // Whether a byte (or the end) waits on the descriptor itself.
    bool descriptor_ready() const;

  private:
    int fd_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    // Read into before it is read: left unfilled, and last, so that the
    // fields above are written beside the object's start.
    std::array<char, 64 * 1024> buffer_;
};

}  // namespace calcola
