// The parts of the POSIX host that meet the operating system, over real
// descriptors: pipes and a pseudo-terminal opened once for the run. The first
// byte picks the part:
//   keyboard: the fuzz bytes written to the keyboard's pipe in pieces, each
//     read and decoded before the next is written, so that the escape timer
//     runs out at every cut; the keys are those of the decoder fed the same
//     pieces with the timer run out at each cut, and the end of the pipe is
//     a hang-up;
//   standard input: the bytes come out of the buffered stream exactly as
//     written, however the writes cut them, and the stream ends at the close;
//   output channel: writes of any sizes reach the pipe in order and whole;
//     once the reader has gone they are dropped without a signal or a hang;
//   terminal session: a pseudo-terminal found in any of a range of settings
//     is taken raw (no echo, no line editing, no signal characters) and
//     given back with exactly those settings, the final bytes on the line.
// Pieces are bounded so that no pipe fills and every input costs at most
// a few timer runs.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "invariant.hpp"
#include "posix/streams/input_stream.hpp"
#include "posix/streams/output_channel.hpp"
#include "posix/terminal/input_wait.hpp"
#include "posix/terminal/keyboard_device.hpp"
#include "posix/terminal/terminal_session.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/key_sequences.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

constexpr std::size_t largest_piece = 2048;
constexpr int most_pieces = 3;  // each piece that ends inside a sequence costs one run of the timer

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int ends[2];
        require(::pipe(ends) == 0, "a pipe can be opened");
        read_end = ends[0];
        write_end = ends[1];
    }
    ~Pipe() {
        close_write();
        if (read_end >= 0) ::close(read_end);
    }
    void close_write() {
        if (write_end >= 0) ::close(write_end);
        write_end = -1;
    }
    void put(const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t written = ::write(write_end, bytes.data() + sent, bytes.size() - sent);
            require(written > 0, "the pipe takes what the fuzzer writes");
            sent += static_cast<std::size_t>(written);
        }
    }
    std::string drain() const {
        std::string bytes;
        char chunk[4096];
        for (;;) {
            pollfd ready{read_end, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return bytes;
            const ssize_t count = ::read(read_end, chunk, sizeof chunk);
            if (count <= 0) return bytes;
            bytes.append(chunk, static_cast<std::size_t>(count));
        }
    }
};

std::vector<std::string> pieces_of(FuzzedDataProvider& input) {
    std::vector<std::string> pieces;
    const int count = input.ConsumeIntegralInRange(1, most_pieces);
    for (int i = 0; i < count; ++i) {
        const std::size_t length =
            i + 1 == count ? largest_piece : input.ConsumeIntegralInRange<std::size_t>(0, largest_piece);
        pieces.push_back(input.ConsumeBytesAsString(length));
    }
    return pieces;
}

// The decoder as the keyboard must use it: each piece decoded as far as it
// goes, what is left of it settled with the timer run out.
std::vector<KeyEvent> expected_keys(const KeyDecoder& decoder, const std::vector<std::string>& pieces) {
    std::vector<KeyEvent> keys;
    std::vector<std::uint8_t> pending;
    for (const std::string& piece : pieces) {
        pending.insert(pending.end(), piece.begin(), piece.end());
        while (!pending.empty()) {
            Decoded decoded = decoder.decode(pending, false);
            if (decoded.outcome == DecodeOutcome::partial) decoded = decoder.decode(pending, true);
            require(
                decoded.outcome != DecodeOutcome::partial && decoded.length >= 1 && decoded.length <= pending.size(),
                "the decoder settles on bytes it was given");
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(decoded.length));
            if (decoded.outcome == DecodeOutcome::key) keys.push_back(decoded.key);
            if (decoded.outcome == DecodeOutcome::refused) keys.push_back(KeyEvent::foreign_character());
        }
    }
    return keys;
}

void check_keyboard(FuzzedDataProvider& input) {
    const bool utf8 = input.ConsumeBool();
    constexpr int escape_delays[] = {0, 1, 5, 50};
    const int escape_delay = escape_delays[input.ConsumeIntegralInRange(0, 3)];
    std::vector<std::string> pieces = pieces_of(input);
    // The first bytes typed before the terminal was taken, through a line
    // discipline that made every carriage return a line feed: read as typed.
    const std::size_t typed_ahead = input.ConsumeIntegralInRange<std::size_t>(0, pieces[0].size());
    static const std::vector<KeySequence> no_terminal_keys;
    const KeyDecoder decoder(no_terminal_keys, 127, utf8);
    Pipe keyboard_pipe;
    KeyboardDevice keyboard(keyboard_pipe.read_end, KeyDecoder(no_terminal_keys, 127, utf8), escape_delay);
    keyboard.read_typed_ahead(typed_ahead, true);
    std::vector<KeyEvent> keys;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        keyboard_pipe.put(pieces[i]);
        if (i + 1 == pieces.size()) keyboard_pipe.close_write();
        // As the host waits: take keys while the descriptor has something
        // (a dropped sequence gives no key, and more may wait behind it).
        for (;;) {
            if (const std::optional<KeyEvent> key = keyboard.take_key()) {
                keys.push_back(*key);
            } else if (keyboard.hung_up() || !wait_until_readable(keyboard.fd(), 0)) {
                break;
            }
        }
        require(!keyboard.has_pending_bytes(), "every byte sent is decoded once the timer has run out");
    }
    require(keyboard.hung_up(), "the end of the keyboard's pipe is a hang-up");
    std::replace(pieces[0].begin(), pieces[0].begin() + static_cast<long>(typed_ahead), '\n', '\r');
    require(keys == expected_keys(decoder, pieces),
            "the keys are the decoder's, the timer run out at each pause, the line feeds typed ahead Enter");
}

void check_standard_input(FuzzedDataProvider& input) {
    const std::vector<std::string> pieces = pieces_of(input);
    Pipe input_pipe;
    InputStream stream(input_pipe.read_end);
    std::string read;
    std::string written;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        input_pipe.put(pieces[i]);
        written += pieces[i];
        if (i + 1 == pieces.size()) input_pipe.close_write();
        for (;;) {
            if (const std::optional<std::uint8_t> byte = stream.take_buffered()) {
                read += static_cast<char>(*byte);
            } else if (!stream.ended() && stream.descriptor_ready()) {
                stream.refill();
            } else {
                break;
            }
        }
        require(read == written, "standard input gives every byte written, in order, as soon as it is there");
    }
    require(stream.ended(), "standard input ends where its pipe is closed");
}

void check_output_channel(FuzzedDataProvider& input) {
    Pipe output_pipe;
    std::string expected;
    std::string arrived;
    bool reader_gone = false;
    {
        OutputChannel channel(output_pipe.write_end);
        while (input.remaining_bytes() > 0) {
            switch (input.ConsumeIntegralInRange(0, 3)) {
                case 0:
                case 1: {
                    const std::string bytes =
                        input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 300));
                    channel.write(bytes);
                    if (!reader_gone) expected += bytes;
                    break;
                }
                case 2:
                    channel.flush();
                    if (!reader_gone) arrived += output_pipe.drain();
                    break;
                case 3:
                    // The reader goes away: what is still buffered is lost with it.
                    if (!reader_gone) {
                        channel.flush();
                        arrived += output_pipe.drain();
                        ::close(output_pipe.read_end);
                        output_pipe.read_end = -1;
                        reader_gone = true;
                    }
                    break;
            }
        }
        if (!reader_gone) channel.flush();
    }
    if (!reader_gone) arrived += output_pipe.drain();
    require(arrived == expected, "every byte written reaches the pipe once, in order, while it has a reader");
}

struct Terminal {
    int master = -1;
    int slave = -1;
    termios initial{};
    Terminal() {
        require(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0, "a pseudo-terminal can be opened");
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        ::tcgetattr(slave, &initial);
    }
};
Terminal& terminal() {
    static Terminal opened;
    return opened;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void drain_master() {
    char chunk[4096];
    while (::read(terminal().master, chunk, sizeof chunk) > 0) {}
}

std::string read_master(std::size_t wanted) {
    std::string bytes;
    char chunk[4096];
    while (bytes.size() < wanted) {
        pollfd ready{terminal().master, POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0) break;
        const ssize_t count = ::read(terminal().master, chunk, sizeof chunk);
        if (count <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
}

void check_terminal_session(FuzzedDataProvider& input) {
    Terminal& pty = terminal();
    // The settings the terminal is found in: the usual ones with some of the
    // local and input modes flipped, and other editing characters.
    termios found = pty.initial;
    constexpr tcflag_t local_modes[] = {ECHO, ECHOE, ECHOK, ECHONL, ICANON, ISIG, IEXTEN, NOFLSH, TOSTOP};
    constexpr tcflag_t input_modes[] = {ICRNL, INLCR, IGNCR, IXON, IXOFF, BRKINT, ISTRIP, IUTF8};
    for (const tcflag_t mode : local_modes)
        if (input.ConsumeBool()) found.c_lflag ^= mode;
    for (const tcflag_t mode : input_modes)
        if (input.ConsumeBool()) found.c_iflag ^= mode;
    found.c_cc[VERASE] = input.ConsumeIntegral<std::uint8_t>();
    found.c_cc[VINTR] = input.ConsumeIntegral<std::uint8_t>();
    found.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the final bytes arrive as sent
    require(::tcsetattr(pty.slave, TCSANOW, &found) == 0, "the pseudo-terminal takes the settings");
    ::tcgetattr(pty.slave, &found);  // as the driver keeps them
    drain_master();

    const bool keyboard_on_terminal = input.ConsumeBool();
    const std::string final_bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 512));
    {
        TerminalSession session(pty.slave, keyboard_on_terminal);
        termios running{};
        ::tcgetattr(pty.slave, &running);
        require((running.c_lflag & (ECHO | ICANON)) == 0, "the terminal is taken without echo and line editing");
        if (keyboard_on_terminal) require((running.c_lflag & ISIG) == 0, "keys reach the keyboard, not signals");
        session.set_emergency_restore(input.ConsumeRemainingBytesAsString());
        session.give_back(final_bytes);
    }
    termios after{};
    ::tcgetattr(pty.slave, &after);
    require(same_settings(after, found), "the terminal is given back in exactly the settings it was found in");
    require(read_master(final_bytes.size()) == final_bytes,
            "the final bytes reach the terminal before it is given back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::signal(SIGPIPE, SIG_IGN);  // as the host takes its own writes: a reader gone is a failed write
    terminal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: check_keyboard(input); break;
        case 1: check_standard_input(input); break;
        case 2: check_output_channel(input); break;
        case 3: check_terminal_session(input); break;
    }
    return 0;
}
