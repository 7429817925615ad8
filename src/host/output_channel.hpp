#pragma once

#include <string>
#include <string_view>

namespace calcola {

// Buffered writes to a file descriptor. A write that fails (a closed stream,
// a broken pipe) is dropped and never ends the program; once a descriptor
// has failed, later output to it is dropped too.
class OutputChannel {
  public:
    explicit OutputChannel(int fd) : fd_(fd) {}
    ~OutputChannel() { flush(); }
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    int fd() const { return fd_; }
    void write(std::string_view bytes);
    void flush();

  private:
    static constexpr std::size_t flush_threshold = 64 * 1024;
    int fd_;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace calcola
