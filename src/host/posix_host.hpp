#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/host.hpp"
#include "host/key_decoder.hpp"
#include "host/output_channel.hpp"
#include "host/terminal_renderer.hpp"
#include "host/terminal_session.hpp"

namespace calcola {

// The host on a Linux terminal and POSIX streams. The screen model is drawn
// on the terminal when either standard stream is one (through /dev/tty when
// only standard input is), the keyboard is read from standard input when it
// is the terminal, and standard output is a buffered byte stream.
class PosixHost : public Host {
  public:
    PosixHost();
    ~PosixHost() override;
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

    bool input_is_console() override { return input_console_; }
    bool output_is_console() override { return output_console_; }
    void write_output(std::string_view bytes) override { standard_output_.write(bytes); }
    std::optional<std::uint8_t> read_input_byte() override;
    bool input_ready() override;
    void present(const Screen& screen) override;
    std::optional<KeyEvent> take_key() override;
    KeyEvent wait_key() override;
    void idle() override;
    void discard_type_ahead() override;
    TimeOfDay time_of_day() override;
    void pause(int milliseconds) override;
    CStorage<double> allocate_doubles(std::size_t count) override;
    [[noreturn]] void end(int exit_status) override;

  private:
    void hand_back();
    void take_terminal();
    void flush_all();
    void handle_signal_events();
    void check_terminal_size();
    void draw(const Screen& screen);
    bool read_key_bytes(int timeout_milliseconds);
    [[noreturn]] void end_after_hangup();
    std::optional<KeyEvent> decode_pending_keys();
    bool wait_until_readable(int fd, int timeout_milliseconds);

    bool standard_streams_reserved_;  // first: before anything opens a descriptor
    bool input_console_;
    bool output_console_;
    OutputChannel standard_output_{1};
    std::unique_ptr<OutputChannel> tty_output_;   // the screen when standard output is redirected
    OutputChannel* terminal_output_ = nullptr;     // where the screen is drawn, if anywhere
    int opened_tty_fd_ = -1;
    std::optional<TerminalSession> session_;
    std::optional<TerminalRenderer> renderer_;
    std::optional<KeyDecoder> decoder_;
    Screen last_presented_;
    std::string rendered_;  // the bytes of one render, reserved at the start
    bool terminal_too_small_ = false;
    bool handed_back_ = false;

    std::vector<std::uint8_t> key_bytes_;  // read from the keyboard, not yet decoded
    bool ctrl_break_pending_ = false;

    std::array<char, 64 * 1024> input_buffer_{};
    std::size_t input_begin_ = 0;
    std::size_t input_end_ = 0;
    bool input_ended_ = false;
};

}  // namespace calcola
