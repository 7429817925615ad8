#include "posix/terminal/keyboard_device.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "posix/terminal/input_wait.hpp"

namespace calcola {
namespace {

// The keyboard device over a pipe: what the terminal would send, written in
// the pieces given, each piece a moment after the one before; with the
// escape timer given, and `typed_ahead` bytes of the first piece waiting in
// the pipe before the keyboard is read, as typed to a line discipline that
// turns carriage returns into line feeds.
std::vector<KeyEvent> keys_from(const std::vector<std::string>& pieces, int pause_milliseconds = 0,
                                int escape_milliseconds = 50, std::size_t typed_ahead = 0) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    const std::string ahead = pieces.empty() ? "" : pieces[0].substr(0, typed_ahead);
    EXPECT_EQ(::write(ends[1], ahead.data(), ahead.size()), static_cast<ssize_t>(ahead.size()));
    std::thread writer([&] {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string piece = i == 0 ? pieces[0].substr(ahead.size()) : pieces[i];
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_milliseconds));
            EXPECT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        }
        ::close(ends[1]);
    });
    KeyboardDevice keyboard(ends[0], KeyDecoder({}, 127, true), escape_milliseconds);
    keyboard.read_typed_ahead(bytes_waiting(ends[0]), true);
    std::vector<KeyEvent> keys;
    while (!keyboard.hung_up()) {
        if (!keyboard.has_pending_bytes()) wait_until_readable(ends[0], 1000);
        if (std::optional<KeyEvent> key = keyboard.take_key()) keys.push_back(*key);
    }
    writer.join();
    ::close(ends[0]);
    return keys;
}

TEST(KeyboardDevice, KeysFromTheBytesAsTheyArrive) {
    struct Case {
        const char* property;
        std::vector<std::string> pieces;
        int pause_milliseconds;
        std::vector<KeyEvent> keys;
    };
    const Case cases[] = {
        {"characters of the code page, UTF-8", {"a\xC3\xA9"}, 0, {KeyEvent::character('a'), KeyEvent::character(0x82)}},
        {"a character the code page lacks is a key of its own",
         {"\xE2\x82\xAC"
          "b"},
         0,
         {KeyEvent::foreign_character(), KeyEvent::character('b')}},
        {"a sequence cut between two reads within the escape timer",
         {"\x1b[", "A"},
         5,
         {KeyEvent::extended(key_code::up)}},
        {"a lone Esc is the Esc key once the timer runs out",
         {"\x1b", "x"},
         200,
         {KeyEvent::character(27), KeyEvent::character('x')}},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_from(c.pieces, c.pause_milliseconds), c.keys) << c.property;
}

TEST(KeyboardDevice, TheEscapeTimerIsEscdelayLong) {
    EXPECT_EQ(keys_from({"\x1b", "[D"}, 150, 400), std::vector{KeyEvent::extended(key_code::left)})
        << "a Left arrow cut by 150 ms, with ESCDELAY at 400";
    EXPECT_EQ(keys_from({"\x1b", "x"}, 150, 50), (std::vector{KeyEvent::character(27), KeyEvent::character('x')}));
    struct Case {
        const char* escdelay;
        int milliseconds;
    };
    const Case cases[] = {
        {nullptr, 50},      {"", 50},    {"400", 400}, {"0", 0},    {"007", 7},
        {"-5", 50},         {"1e3", 50}, {" 40", 50},  {"40 ", 50}, {"999999999", 999999999},
        {"1000000000", 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape_delay_milliseconds(c.escdelay), c.milliseconds) << (c.escdelay ? c.escdelay : "unset");
    }
}

// What was typed before the terminal was taken went through its line
// discipline, which made each carriage return a line feed: those bytes are
// read as typed. A line feed typed later is Ctrl+J.
TEST(KeyboardDevice, AnEnterTypedAheadIsAnEnter) {
    const std::vector<KeyEvent> keys = keys_from({"42\n", "\n"}, 20, 50, 3);
    EXPECT_EQ(keys, (std::vector{KeyEvent::character('4'), KeyEvent::character('2'), KeyEvent::character('\r'),
                                 KeyEvent::character('\n')}));
}

}  // namespace
}  // namespace calcola
