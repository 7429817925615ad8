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
    // With no terminal the screen model is kept but never shown, and this is
    // not called: its frame (the glyphs and the terminal's description, some
    // 8 KB) would take the stack into pages that the run otherwise never
    // touches, each a fault. Kept out of line for that.
    [[gnu::noinline]] void take_terminal();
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

    // In the order that keeps what every run writes together (each page
    // first written costs a fault): the small members, then standard
    // output's buffer (a short run writes only its start), then the display,
    // written only at its end until a terminal is taken, and standard input's
    // fields with its buffer after them.
    bool input_console_ = false;
    bool output_console_ = false;
    bool watches_signals_ = false;  // a terminal's signals are handled: their events can come
    OutputChannel standard_output_{1, standard_output_room_};
    std::unique_ptr<OutputChannel> tty_output_;  // the screen when standard output is redirected
    OutputChannel* terminal_output_ = nullptr;   // where the screen is drawn, if anywhere
    int opened_tty_fd_ = -1;
    std::optional<TerminalSession> session_;
    std::optional<KeyboardDevice> keyboard_;
    Screen last_presented_;
    // The bytes of one render (or restore), and of the emergency restore:
    // reserved at the start for the most a device sends at once, so that
    // drawing, a resize and the ending take no memory.
    std::string rendered_;
    std::string emergency_;
    bool handed_back_ = false;
    bool ctrl_break_pending_ = false;
    // Left unfilled; a plain array, so that the channel above is given its
    // address before it comes in the order of construction.
    char standard_output_room_[OutputChannel::capacity];
    TerminalDisplay display_;  // chosen as the terminal is taken
    InputStream standard_input_{0};
};

}  // namespace calcola
