#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/host.hpp"
#include "posix/core_counts.hpp"
#include "posix/input_stream.hpp"
#include "posix/keyboard_device.hpp"
#include "posix/output_channel.hpp"
#include "posix/terminal_session.hpp"
#include "posix/terminfo_entry.hpp"
#include "posix/worker_pool.hpp"
#include "terminal/line_echo.hpp"
#include "terminal/terminal_renderer.hpp"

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
    ProcessorCores processor_cores() override;
    WorkerThreads& worker_threads() override { return workers_; }
    [[noreturn]] void end(int exit_status) override;

  private:
    void hand_back();
    void take_terminal();
    void open_keyboard(const TerminfoEntry& entry);
    int open_terminal_output(bool output_on_terminal);
    void make_device(const TerminalCapabilities& capabilities, bool screen_drawn);
    void flush_all();
    void handle_signal_events();
    void follow_terminal_size();
    void draw(const Screen& screen);
    void update_emergency_restore();
    void send_start_sequences();
    void end_echo();
    bool echo_on_output_line() const { return line_echo_ && terminal_output_ == &standard_output_; }
    void write_as_glyphs(std::string_view bytes);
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
    // What shows the screen model on the terminal: the screen drawn, or
    // the entry echoed on its line; neither without a terminal to show it.
    std::optional<TerminalRenderer> renderer_;
    std::optional<LineEcho> line_echo_;
    // Standard output a terminal without cursor addressing: its bytes drawn
    // as their glyphs, the line ends and the bell as they are.
    std::optional<GlyphTable> output_glyphs_;
    std::optional<KeyboardDevice> keyboard_;
    Screen last_presented_;
    // The bytes of one render (or restore), and of the emergency restore:
    // reserved at the start for the most a device sends at once, so that
    // drawing, a resize and the ending take no memory.
    std::string rendered_;
    std::string emergency_;
    bool handed_back_ = false;
    bool ctrl_break_pending_ = false;
    CoreWatch cores_;
    WorkerPool workers_{cores_};  // ended before the watch it places workers by
};

}  // namespace calcola
