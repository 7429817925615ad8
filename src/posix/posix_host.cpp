#include "posix/posix_host.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "posix/glyph_encoding.hpp"
#include "posix/input_wait.hpp"
#include "posix/signal_handling.hpp"
#include "posix/standard_streams.hpp"
#include "posix/stops_held_off.hpp"
#include "posix/system_clock.hpp"
#include "posix/terminfo_keys.hpp"

namespace calcola {
namespace {

constexpr int idle_milliseconds = 100;

// Room taken at the start so that drawing needs no memory later: a whole
// screen redrawn in UTF-8 with its sequences.
constexpr std::size_t render_reserve = 16 * 1024;

std::string terminal_name() {
    const char* name = std::getenv("TERM");
    return name != nullptr ? name : "";
}

// The terminal that standard input is, opened for writing by its name, else
// as the controlling terminal; -1 when neither opens.
int open_input_terminal_for_writing() {
    const char* input_tty = ::ttyname(STDIN_FILENO);
    int fd = input_tty != nullptr ? ::open(input_tty, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd;
}

}  // namespace

PosixHost::PosixHost() {
    open_missing_standard_streams();
    input_console_ = ::isatty(STDIN_FILENO) == 1;
    output_console_ = ::isatty(STDOUT_FILENO) == 1;
    install_signal_handlers(input_console_ || output_console_, input_console_);
    // A user types the request: time enough for each core's own times to
    // tell whether other work keeps it busy.
    if (input_console_) cores_.mark();
    take_terminal();
    if (renderer_) rendered_.reserve(render_reserve);
}

PosixHost::~PosixHost() {
    hand_back();
    if (opened_tty_fd_ >= 0) ::close(opened_tty_fd_);
}

// Everything that reads the terminal's description, the locale or the key
// sequences comes first: should any of it fail, the terminal is untouched.
void PosixHost::take_terminal() {
    if (!output_console_ && !input_console_) return;  // no terminal: the screen model is kept but never shown
    const std::string name = terminal_name();
    adopt_environment_locale();
    renderer_.emplace(glyph_table_for_locale(), TerminalModes(name, input_console_));
    if (input_console_) {
        KeyDecoder decoder(terminfo_key_sequences(name.c_str()), erase_character(STDIN_FILENO),
                           character_set_is_utf8());
        keyboard_.emplace(STDIN_FILENO, std::move(decoder));
    }

    int screen_fd = STDOUT_FILENO;
    terminal_output_ = &standard_output_;
    if (!output_console_) {
        opened_tty_fd_ = open_input_terminal_for_writing();
        screen_fd = opened_tty_fd_ >= 0 ? opened_tty_fd_ : STDIN_FILENO;
        tty_output_ = std::make_unique<OutputChannel>(screen_fd);
        terminal_output_ = tty_output_.get();
    }
    terminal_output_->hold_off_stops_while_sending();
    session_.emplace(input_console_ ? STDIN_FILENO : screen_fd, input_console_);
    follow_terminal_size();
    update_emergency_restore();
    send_start_sequences();
}

// The terminal's modes for the run, at the start and again after a stop.
void PosixHost::send_start_sequences() { terminal_output_->write(renderer_->start_sequence()); }

void PosixHost::flush_all() {
    standard_output_.flush();
    if (tty_output_) tty_output_->flush();
}

void PosixHost::follow_terminal_size() {
    winsize size{};
    if (::ioctl(terminal_output_->fd(), TIOCGWINSZ, &size) != 0) size = {};  // unknown: taken to fit
    renderer_->set_terminal_size(size.ws_col, size.ws_row);
}

// What a fatal signal leaves on the terminal follows the screen: on a
// terminal too small to show it, the signal writes its text.
void PosixHost::update_emergency_restore() {
    session_->set_emergency_restore(renderer_->emergency_restore_sequence(last_presented_));
}

void PosixHost::draw(const Screen& screen) {
    if (!renderer_) return;
    rendered_.clear();
    renderer_->render(screen, rendered_);
    terminal_output_->write(rendered_);
    if (!renderer_->screen_fits()) update_emergency_restore();
}

void PosixHost::present(const Screen& screen) {
    last_presented_ = screen;
    handle_signal_events();
    draw(screen);
    flush_all();
}

void PosixHost::handle_signal_events() {
    const SignalEvents events = take_signal_events();
    if (events.break_requested) ctrl_break_pending_ = true;
    if (renderer_ && (events.resized || events.continued)) {
        if (events.continued) send_start_sequences();
        follow_terminal_size();
        update_emergency_restore();
        draw(last_presented_);
        flush_all();
    }
}

std::optional<KeyEvent> PosixHost::take_key() {
    if (!keyboard_) return std::nullopt;
    handle_signal_events();
    if (ctrl_break_pending_) {
        ctrl_break_pending_ = false;
        return KeyEvent::ctrl_break();
    }
    std::optional<KeyEvent> key = keyboard_->take_key();
    if (keyboard_->hung_up()) end_after_hangup();
    return key;
}

KeyEvent PosixHost::wait_key() {
    for (;;) {
        if (std::optional<KeyEvent> key = take_key()) return *key;
        flush_all();
        wait_until_readable(keyboard_fd(), -1);
    }
}

void PosixHost::idle() {
    handle_signal_events();
    if (ctrl_break_pending_ || (keyboard_ && keyboard_->has_pending_bytes())) return;
    flush_all();
    wait_until_readable(keyboard_fd(), idle_milliseconds);
}

void PosixHost::discard_type_ahead() {
    // A break that a signal has left and nobody has taken yet was typed
    // ahead too.
    handle_signal_events();
    if (keyboard_) keyboard_->discard_type_ahead();
    ctrl_break_pending_ = false;
}

std::optional<std::uint8_t> PosixHost::read_input_byte() {
    for (;;) {
        if (std::optional<std::uint8_t> byte = standard_input_.take_buffered()) return byte;
        if (standard_input_.ended()) return std::nullopt;
        flush_all();
        // While the input has nothing, a resize or a continue still redraws
        // the screen.
        if (wait_until_readable(standard_input_.fd(), -1)) {
            standard_input_.refill();
        } else {
            handle_signal_events();
        }
    }
}

bool PosixHost::input_ready() { return standard_input_.answers_without_read() || standard_input_.descriptor_ready(); }

TimeOfDay PosixHost::time_of_day() { return local_time_of_day(); }

void PosixHost::pause(int milliseconds) { sleep_milliseconds(milliseconds); }

CStorage<double> PosixHost::allocate_doubles(std::size_t count) { return allocate_zeroed<double>(count); }

ProcessorCores PosixHost::processor_cores() { return cores_.look(); }

// The keyboard's terminal has gone without a SIGHUP reaching the program (it
// is not the controlling terminal): nothing can be read from it any more, so
// the program ends as a hangup ends it.
void PosixHost::end_after_hangup() {
    hand_back();
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    ::_exit(128 + SIGHUP);  // should the signal be blocked
}

void PosixHost::end(int exit_status) {
    hand_back();
    std::exit(exit_status);
}

void PosixHost::hand_back() {
    if (handed_back_) return;
    handed_back_ = true;
    std::optional<StopsHeldOff> held;  // a terminal's modes and settings given back with no stop between them
    if (session_) held.emplace();
    if (renderer_) terminal_output_->write(renderer_->restore_sequence(last_presented_));
    flush_all();
    if (session_) session_->give_back("");
}

}  // namespace calcola
