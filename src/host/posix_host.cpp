#include "host/posix_host.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <new>

#include "host/glyph_encoding.hpp"
#include "host/terminfo_keys.hpp"

namespace calcola {
namespace {

// How long the rest of an escape sequence may take to arrive before a lone
// Esc is taken as the Esc key: terminals send a sequence in one write.
constexpr int escape_timeout_milliseconds = 50;
constexpr int idle_milliseconds = 100;

// Room taken at the start so that drawing and reading keys need no memory
// later: a whole screen redrawn in UTF-8 with its sequences, and one read of
// the keyboard on top of a partial sequence.
constexpr std::size_t render_reserve = 16 * 1024;
constexpr std::size_t key_bytes_reserve = 8 * 1024;

// A standard stream that the program was started without is opened on
// /dev/null: it then reads as ended and swallows what is written, and no
// descriptor the host opens for itself (the signal pipe, the terminal) can
// take its number and be read or written as that stream.
bool reserve_standard_streams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
    return true;
}

std::string terminal_name() {
    const char* name = std::getenv("TERM");
    return name != nullptr ? name : "";
}

}  // namespace

PosixHost::PosixHost()
    : standard_streams_reserved_(reserve_standard_streams()),
      input_console_(::isatty(STDIN_FILENO) == 1), output_console_(::isatty(STDOUT_FILENO) == 1) {
    install_signal_handlers(input_console_);
    take_terminal();
    if (renderer_) rendered_.reserve(render_reserve);
    if (decoder_) key_bytes_.reserve(key_bytes_reserve);
}

PosixHost::~PosixHost() {
    hand_back();
    if (opened_tty_fd_ >= 0) ::close(opened_tty_fd_);
}

void PosixHost::take_terminal() {
    int screen_fd = -1;
    if (output_console_) {
        screen_fd = STDOUT_FILENO;
        terminal_output_ = &standard_output_;
    } else if (input_console_) {
        // The terminal that standard input is, opened for writing by its
        // name, else as the controlling terminal.
        const char* input_tty = ::ttyname(STDIN_FILENO);
        if (input_tty != nullptr) opened_tty_fd_ = ::open(input_tty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (opened_tty_fd_ < 0) opened_tty_fd_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        screen_fd = opened_tty_fd_ >= 0 ? opened_tty_fd_ : STDIN_FILENO;
        tty_output_ = std::make_unique<OutputChannel>(screen_fd);
        terminal_output_ = tty_output_.get();
    } else {
        return;  // no terminal: the screen model is kept but never shown
    }
    session_.emplace(input_console_ ? STDIN_FILENO : screen_fd, input_console_);
    const std::string name = terminal_name();
    const bool utf8 = locale_is_utf8();
    renderer_.emplace(glyph_table_for_locale(), cursor_shape_sequences(name));
    if (input_console_) decoder_.emplace(terminfo_key_sequences(name.c_str()), session_->erase_byte(), utf8);
    // Should the program die on a signal, the modes go back; the cursor is
    // left on the bottom row of the screen.
    Screen bottom;
    bottom.move_cursor(window_rows, 1);
    session_->set_emergency_restore(renderer_->restore_sequence(bottom) + cursor_to(screen_rows, 1) + "\r\n");
    terminal_output_->write(renderer_->start_sequence());
    check_terminal_size();
}

void PosixHost::flush_all() {
    standard_output_.flush();
    if (tty_output_) tty_output_->flush();
}

void PosixHost::check_terminal_size() {
    winsize size{};
    if (::ioctl(terminal_output_->fd(), TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        terminal_too_small_ = false;  // size unknown: assume it fits
        return;
    }
    const bool too_small = size.ws_col < screen_width || size.ws_row < screen_rows;
    if (too_small) {
        terminal_output_->write(renderer_->too_small_sequence(size.ws_col, size.ws_row));
    } else {
        renderer_->invalidate();
    }
    terminal_too_small_ = too_small;
}

void PosixHost::draw(const Screen& screen) {
    if (!renderer_ || terminal_too_small_) return;
    rendered_.clear();
    renderer_->render(screen, rendered_);
    terminal_output_->write(rendered_);
}

void PosixHost::present(const Screen& screen) {
    last_presented_ = screen;
    handle_signal_events();
    draw(screen);
    flush_all();
}

void PosixHost::handle_signal_events() {
    const SignalEvents events = TerminalSession::take_events();
    if (events.break_requested) ctrl_break_pending_ = true;
    if (renderer_ && (events.resized || events.continued)) {
        if (events.continued) terminal_output_->write(renderer_->start_sequence());
        check_terminal_size();
        draw(last_presented_);
        flush_all();
    }
}

bool PosixHost::wait_until_readable(int fd, int timeout_milliseconds) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {TerminalSession::wake_fd(), POLLIN, 0}};
    const int count = ::poll(watched, watched[1].fd >= 0 ? 2 : 1, timeout_milliseconds);
    return count > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Reads what the keyboard has sent, waiting up to the timeout for it;
// false when nothing came.
bool PosixHost::read_key_bytes(int timeout_milliseconds) {
    if (!wait_until_readable(STDIN_FILENO, timeout_milliseconds)) return false;
    std::uint8_t bytes[4096];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    // In raw mode a read waits for a byte, so nothing read means the line
    // has hung up.
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) end_after_hangup();
    if (count <= 0) return false;
    key_bytes_.insert(key_bytes_.end(), bytes, bytes + count);
    return true;
}

std::optional<KeyEvent> PosixHost::decode_pending_keys() {
    while (!key_bytes_.empty()) {
        Decoded decoded = decoder_->decode(key_bytes_, false);
        if (decoded.outcome == DecodeOutcome::partial) {
            if (read_key_bytes(escape_timeout_milliseconds)) continue;
            decoded = decoder_->decode(key_bytes_, true);
            // A decoder always settles once the timer has run out; should it
            // not, the bytes are dropped rather than typed.
            if (decoded.outcome == DecodeOutcome::partial) decoded = {DecodeOutcome::dropped, {}, key_bytes_.size()};
        }
        const std::size_t length = std::min(std::max<std::size_t>(decoded.length, 1), key_bytes_.size());
        key_bytes_.erase(key_bytes_.begin(), key_bytes_.begin() + static_cast<long>(length));
        if (decoded.outcome == DecodeOutcome::key) return decoded.key;
        if (decoded.outcome == DecodeOutcome::refused) write_output("\a");
    }
    return std::nullopt;
}

std::optional<KeyEvent> PosixHost::take_key() {
    if (!decoder_) return std::nullopt;
    handle_signal_events();
    if (ctrl_break_pending_) {
        ctrl_break_pending_ = false;
        return KeyEvent::ctrl_break();
    }
    if (key_bytes_.empty()) read_key_bytes(0);
    return decode_pending_keys();
}

KeyEvent PosixHost::wait_key() {
    for (;;) {
        if (std::optional<KeyEvent> key = take_key()) return *key;
        flush_all();
        wait_until_readable(decoder_ ? STDIN_FILENO : -1, -1);
    }
}

void PosixHost::idle() {
    handle_signal_events();
    if (ctrl_break_pending_ || !key_bytes_.empty()) return;
    flush_all();
    wait_until_readable(decoder_ ? STDIN_FILENO : -1, idle_milliseconds);
}

void PosixHost::discard_type_ahead() {
    if (input_console_) ::tcflush(STDIN_FILENO, TCIFLUSH);
    key_bytes_.clear();
    ctrl_break_pending_ = false;
}

std::optional<std::uint8_t> PosixHost::read_input_byte() {
    while (input_begin_ == input_end_) {
        if (input_ended_) return std::nullopt;
        flush_all();
        // While the input has nothing, a resize or a continue still redraws
        // the screen.
        if (!wait_until_readable(STDIN_FILENO, -1)) {
            handle_signal_events();
            continue;
        }
        const ssize_t count = ::read(STDIN_FILENO, input_buffer_.data(), input_buffer_.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            input_ended_ = true;
            return std::nullopt;
        }
        input_begin_ = 0;
        input_end_ = static_cast<std::size_t>(count);
    }
    return static_cast<std::uint8_t>(input_buffer_[input_begin_++]);
}

bool PosixHost::input_ready() {
    if (input_begin_ != input_end_ || input_ended_) return true;
    pollfd watched{STDIN_FILENO, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0;
}

TimeOfDay PosixHost::time_of_day() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(now.tv_nsec / 10'000'000)};
}

void PosixHost::pause(int milliseconds) {
    timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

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
    std::exit(exit_status);
}

void PosixHost::hand_back() {
    if (handed_back_) return;
    handed_back_ = true;
    if (renderer_) terminal_output_->write(renderer_->restore_sequence(last_presented_));
    flush_all();
    if (session_) session_->give_back("");
}

}  // namespace calcola
