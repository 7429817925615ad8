#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/host.hpp"
#include "posix/streams/input_stream.hpp"
#include "posix/streams/output_channel.hpp"
#include "posix/terminal/keyboard_device.hpp"
#include "posix/terminal/terminal_display.hpp"
#include "posix/terminal/terminal_session.hpp"
#include "posix/terminfo/terminfo_entry.hpp"

namespace calcola {

// The host on a Linux terminal and POSIX streams. The screen model is drawn
// on the terminal when standard output is one that can place its cursor;
// when it is one that cannot, it takes the dialogue as plain lines, as a
// redirected output does. With standard output elsewhere and the keyboard on
// the terminal, nothing is drawn: the entry being typed is echoed where the
// terminal's cursor stands (through /dev/tty). The keyboard is read from
// standard input when it is the terminal, and standard output is a buffered
// byte stream.
class PosixHost : public Host {
  public:
    PosixHost();
    ~PosixHost() override;
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

    bool input_is_console() override { return input_console_; }
    bool output_is_console() override { return output_console_; }
    void write_output(std::string_view bytes) override;
    void write_entry(std::string_view text) override;
    std::optional<std::uint8_t> read_input_byte() override;
    bool input_ready() override;
    void present(const Screen& screen) override;
    void leaving_row(const Screen& screen) override;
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
    void open_keyboard(const TerminfoEntry& entry);
    int open_terminal_output(bool output_on_terminal);
    void make_display(const TerminalCapabilities& capabilities, bool output_on_terminal, bool screen_drawn);
    void flush_all();
    void handle_signal_events();
    void follow_terminal_size();
    void draw(const Screen& screen);
    void update_emergency_restore();
    void send_start_sequences();
    void end_echo();
    bool echo_on_output_line() const { return display_.echoes() && terminal_output_ == &standard_output_; }
    void write_as_glyphs(std::string_view bytes, const GlyphTable& glyphs);
    int keyboard_fd() const { return keyboard_ ? keyboard_->fd() : -1; }
    [[noreturn]] void end_after_hangup();

    bool input_console_ = false;
    bool output_console_ = false;
    OutputChannel standard_output_{1};
    InputStream standard_input_{0};
    std::unique_ptr<OutputChannel> tty_output_;  // the screen when standard output is redirected
    OutputChannel* terminal_output_ = nullptr;   // where the screen is drawn, if anywhere
    int opened_tty_fd_ = -1;
    std::optional<TerminalSession> session_;
    TerminalDisplay display_;  // chosen as the terminal is taken
    std::optional<KeyboardDevice> keyboard_;
    Screen last_presented_;
    // The bytes of one render (or restore), and of the emergency restore:
    // reserved at the start for the most a device sends at once, so that
    // drawing, a resize and the ending take no memory.
    std::string rendered_;
    std::string emergency_;
    bool handed_back_ = false;
    bool ctrl_break_pending_ = false;
};

}  // namespace calcola
