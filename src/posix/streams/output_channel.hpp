#pragma once

#include <cstddef>
#include <string_view>

#include "console/c_storage.hpp"

namespace calcola {

// Buffered writes to a file descriptor. A write that fails (a closed stream,
// a broken pipe) is dropped and never ends the program; once a descriptor
// has failed, later output to it is dropped too. The bytes of one write()
// are sent in one piece, never split between two sends.
//
// The buffer is taken once, at construction, so that no write ever needs
// memory; should it not be had, every write is sent at once instead. Or it
// is a room that the owner keeps for it (the host's standard output: beside
// what every run writes anyway, so that a short run's output costs no page
// of its own).
class OutputChannel {
  public:
    static constexpr std::size_t capacity = 64 * 1024;

    explicit OutputChannel(int fd);
    // `room` holds `capacity` bytes and outlives the channel.
    OutputChannel(int fd, char* room) : fd_(fd), buffer_(room) {}
    ~OutputChannel() { flush(); }
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    int fd() const { return fd_; }
    // For the terminal: each send made whole with respect to the signals
    // that hand the terminal back (signals_held_off.hpp), so that the bytes
    // of one write(), a control sequence among them, are never cut by their
    // restore bytes.
    void hold_off_signals_while_sending() { hold_off_signals_ = true; }
    void write(std::string_view bytes);
    void flush();

  private:
    void send(const char* bytes, std::size_t length);

    int fd_;
    bool failed_ = false;
    bool hold_off_signals_ = false;
    CStorage<char> owned_;  // the buffer where the channel took it itself
    char* buffer_;
    std::size_t used_ = 0;
};

}  // namespace calcola
