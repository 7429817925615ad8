#include "host/posix_host.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calculator/calculator.hpp"
#include "host/input_stream.hpp"
#include "host/input_wait.hpp"
#include "host/keyboard_device.hpp"

namespace calcola {
namespace {

std::string target_of(int fd) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length < 0 ? "(closed)" : std::string(path, static_cast<std::size_t>(length));
}

bool closed_input = false;
bool closed_output = false;

void check_streams_at_exit() {
    const bool as_null = (!closed_input || target_of(STDIN_FILENO) == "/dev/null") &&
                         (!closed_output || target_of(STDOUT_FILENO) == "/dev/null");
    if (!as_null) ::_exit(1);
}

// Runs the program in a child started with the given standard streams
// closed, and tells whether each of them then stood for /dev/null: a closed
// stream reads as ended and swallows what is written, and no descriptor that
// the host opens for itself (its signal pipe, the terminal) takes its place.
bool closed_streams_read_as_null(bool close_input, bool close_output) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The streams left open are /dev/null too, so that the child never
        // waits on the terminal the tests run in.
        const int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
        ::close(null_fd);
        if (close_input) ::close(STDIN_FILENO);
        if (close_output) ::close(STDOUT_FILENO);
        // The run ends the process itself: the streams are checked as it ends.
        closed_input = close_input;
        closed_output = close_output;
        std::atexit(check_streams_at_exit);
        PosixHost host;
        run_program(host);
        ::_exit(1);  // not reached: the program's end exits
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PosixHost, ClosedStandardStreamsStandForDevNull) {
    struct Case {
        const char* streams;
        bool close_input;
        bool close_output;
    };
    const Case cases[] = {
        {"standard input closed", true, false},
        {"standard output closed", false, true},
        {"both closed: the program never reads what it wrote", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(closed_streams_read_as_null(c.close_input, c.close_output)) << c.streams;
    }
}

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

TEST(InputStream, BytesInOrderThenTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "12\r", 3), 3);
    ::close(ends[1]);
    InputStream input(ends[0]);
    std::string read;
    while (!input.ended()) {
        if (std::optional<std::uint8_t> byte = input.take_buffered()) {
            read += static_cast<char>(*byte);
        } else {
            input.refill();
        }
    }
    ::close(ends[0]);
    EXPECT_EQ(read, "12\r");
    EXPECT_TRUE(input.answers_without_read());
}

}  // namespace
}  // namespace calcola
