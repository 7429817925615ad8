#include "posix/keyboard_device.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "posix/input_wait.hpp"

namespace calcola {
namespace {

// The keyboard device over a pipe: what the terminal would send, written in
// the pieces given, each piece a moment after the one before.
std::vector<KeyEvent> keys_from(const std::vector<std::string>& pieces, int pause_milliseconds = 0) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        for (const std::string& piece : pieces) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_milliseconds));
            EXPECT_EQ(::write(ends[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        }
        ::close(ends[1]);
    });
    KeyboardDevice keyboard(ends[0], KeyDecoder({}, 127, true));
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

}  // namespace
}  // namespace calcola
