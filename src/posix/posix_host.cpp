#include "posix/posix_host.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "posix/streams/process_end.hpp"
#include "posix/streams/signals_held_off.hpp"
#include "posix/streams/standard_streams.hpp"
#include "posix/streams/system_clock.hpp"
#include "posix/terminal/input_wait.hpp"
#include "posix/terminal/signal_handling.hpp"
#include "posix/terminfo/glyph_encoding.hpp"
#include "posix/terminfo/terminfo_capabilities.hpp"
#include "posix/terminfo/terminfo_entry.hpp"
#include "posix/terminfo/terminfo_keys.hpp"

namespace calcola {
namespace {

constexpr int idle_milliseconds = 100;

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
    watches_signals_ = input_console_ || output_console_;
    install_signal_handlers(watches_signals_, input_console_);
    if (watches_signals_) take_terminal();
}

PosixHost::~PosixHost() {
    hand_back();
    if (opened_tty_fd_ >= 0) ::close(opened_tty_fd_);
}

// Everything that reads the terminal's description, the locale or the key
// sequences comes first: should any of it fail, the terminal is untouched.
void PosixHost::take_terminal() {
    const char* name = std::getenv("TERM");
    adopt_environment_locale();
    const TerminfoEntry entry(name);
    const TerminalCapabilities capabilities = terminfo_capabilities(name, entry);
    const bool output_on_terminal = output_console_;
    const bool screen_drawn = output_on_terminal && capabilities.addresses_cursor;
    if (output_on_terminal && !screen_drawn) output_console_ = false;  // the run time writes a stream of lines
    if (!input_console_ && !screen_drawn) {  // plain lines out, nothing read from the terminal
        display_.write_plain_lines(glyph_table_for_locale());
        return;
    }
    if (input_console_) open_keyboard(entry);
    const int terminal_fd = open_terminal_output(output_on_terminal);
    make_display(capabilities, output_on_terminal, screen_drawn);

    terminal_output_->hold_off_signals_while_sending();

    // What was typed before the terminal is taken went through its line
    // discipline; it is read as it was typed.
    const bool cr_read_as_lf = input_console_ && carriage_returns_read_as_line_feeds(STDIN_FILENO);
    session_.emplace(input_console_ ? STDIN_FILENO : terminal_fd, input_console_);
    if (keyboard_) keyboard_->read_typed_ahead(bytes_waiting(STDIN_FILENO), cr_read_as_lf);
    follow_terminal_size();
    update_emergency_restore();
    send_start_sequences();
}

void PosixHost::open_keyboard(const TerminfoEntry& entry) {
    KeyDecoder decoder(terminfo_key_sequences(entry), erase_character(STDIN_FILENO), character_set_is_utf8());
    keyboard_.emplace(STDIN_FILENO, std::move(decoder), escape_delay_milliseconds(std::getenv("ESCDELAY")));
}

// Standard output where it is the terminal, else the terminal that standard
// input is; its descriptor.
int PosixHost::open_terminal_output(bool output_on_terminal) {
    terminal_output_ = &standard_output_;
    if (output_on_terminal) return STDOUT_FILENO;
    opened_tty_fd_ = open_input_terminal_for_writing();
    const int fd = opened_tty_fd_ >= 0 ? opened_tty_fd_ : STDIN_FILENO;
    tty_output_ = std::make_unique<OutputChannel>(fd);
    terminal_output_ = tty_output_.get();
    return fd;
}

// The screen drawn where the output is a terminal that can place its
// cursor, else the entries echoed on their line, beside the plain lines of
// an output that is a terminal all the same; room for the most the display
// sends at once is taken now.
void PosixHost::make_display(const TerminalCapabilities& capabilities, bool output_on_terminal, bool screen_drawn) {
    if (screen_drawn) {
        display_.draw_screen(glyph_table_for_locale(), TerminalModes(capabilities, input_console_),
                             narrow_terminal_notice());
    } else {
        std::optional<GlyphTable> line_glyphs;
        if (output_on_terminal) line_glyphs = glyph_table_for_locale();
        display_.echo_entries(glyph_table_for_locale(), TerminalModes(capabilities, input_console_, false),
                              std::move(line_glyphs));
    }
    rendered_.reserve(display_.largest_output());
    emergency_.reserve(display_.largest_output());
}

// The terminal's modes for the run, at the start and again after a stop.
void PosixHost::send_start_sequences() {
    rendered_.clear();
    display_.start(rendered_);
    terminal_output_->write(rendered_);
}

void PosixHost::flush_all() {
    standard_output_.flush();
    if (tty_output_) tty_output_->flush();
}

void PosixHost::follow_terminal_size() {
    if (!display_.draws_screen()) return;  // an echo on its line does not mind the size
    winsize size{};
    if (::ioctl(terminal_output_->fd(), TIOCGWINSZ, &size) != 0) size = {};  // unknown: taken to fit
    display_.set_terminal_size(size.ws_col, size.ws_row);
}

// What a fatal signal or a stop leaves on the terminal follows what was last
// drawn: the rows shown, the screen's text on a terminal too narrow for it,
// the echo on its line.
void PosixHost::update_emergency_restore() {
    emergency_.clear();
    display_.append_emergency_restore(last_presented_, emergency_);
    session_->set_emergency_restore(emergency_);
}

void PosixHost::draw(const Screen& screen) {
    if (!display_.shows_screen_model()) return;
    rendered_.clear();
    display_.render(screen, rendered_);
    terminal_output_->write(rendered_);
    update_emergency_restore();
}

void PosixHost::present(const Screen& screen) {
    last_presented_ = screen;
    handle_signal_events();
    draw(screen);
    flush_all();
}

// The screen sent before the rows that the terminal keeps in its scrollback
// would leave it unseen; it reaches the terminal with the next flush.
void PosixHost::leaving_row(const Screen& screen) {
    if (!display_.would_lose_rows(screen)) return;
    last_presented_ = screen;
    draw(screen);
}

void PosixHost::write_output(std::string_view bytes) {
    if (display_.echoes() && bytes.find_first_not_of('\a') != std::string_view::npos) end_echo();
    if (const GlyphTable* glyphs = display_.line_glyphs()) {
        write_as_glyphs(bytes, *glyphs);
    } else {
        standard_output_.write(bytes);
    }
}

// On the line that the output writes on, the echo already shows the entry:
// only what it lacks is typed.
void PosixHost::write_entry(std::string_view text) {
    if (!echo_on_output_line()) {
        write_output(text);
        return;
    }
    rendered_.clear();
    const std::size_t shown = display_.append_entered(text, rendered_);
    terminal_output_->write(rendered_);
    update_emergency_restore();
    if (shown < text.size()) write_output(text.substr(shown));
}

// Output other than the bell lands where the echo stands. Written on the
// echo's line, it follows the echo; else (on the terminal that a pipe leads
// back to, or not at all) the echo goes first, sent at once on its own
// descriptor, ahead of the output.
void PosixHost::end_echo() {
    rendered_.clear();
    if (echo_on_output_line()) {
        display_.append_kept(rendered_);
    } else {
        display_.append_erase(rendered_);
    }
    if (rendered_.empty()) return;
    terminal_output_->write(rendered_);
    if (terminal_output_ != &standard_output_) terminal_output_->flush();
    update_emergency_restore();
}

// Standard output a terminal without cursor addressing: its bytes drawn as
// their glyphs, the line ends and the bell as they are.
void PosixHost::write_as_glyphs(std::string_view bytes, const GlyphTable& glyphs) {
    for (const char c : bytes) {
        if (c == '\r' || c == '\n' || c == '\a') {
            standard_output_.write(std::string_view(&c, 1));
        } else {
            standard_output_.write(glyphs[static_cast<std::uint8_t>(c)]);
        }
    }
}

void PosixHost::handle_signal_events() {
    if (!watches_signals_) return;  // no terminal: no handler sets an event
    const SignalEvents events = take_signal_events();
    if (events.break_requested) ctrl_break_pending_ = true;
    if (display_.shows_screen_model() && (events.resized || events.continued)) {
        if (events.continued) send_start_sequences();
        follow_terminal_size();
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
        // With nothing to redraw meanwhile the read itself waits, unless the
        // descriptor does not block.
        if (!watches_signals_) {
            standard_input_.refill();
            if (standard_input_.answers_without_read()) continue;
        }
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
    end_process(exit_status);
}

void PosixHost::hand_back() {
    if (handed_back_) return;
    handed_back_ = true;
    std::optional<SignalsHeldOff> held;  // modes and settings given back with no signal between them
    if (session_) held.emplace();
    rendered_.clear();
    display_.append_restore(last_presented_, rendered_);
    if (terminal_output_ != nullptr) terminal_output_->write(rendered_);
    flush_all();
    if (session_) session_->give_back("");
}

}  // namespace calcola
