#include "posix/streams/input_stream.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace calcola {
namespace {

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

// A descriptor that does not block and has nothing yet is not the end: the
// host then waits for it and reads again.
TEST(InputStream, NothingYetFromADescriptorThatDoesNotBlockIsNotTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    InputStream input(ends[0]);
    input.refill();
    EXPECT_FALSE(input.ended());
    EXPECT_FALSE(input.answers_without_read());
    ASSERT_EQ(::write(ends[1], "7", 1), 1);
    input.refill();
    EXPECT_EQ(input.take_buffered(), std::optional<std::uint8_t>('7'));
    ::close(ends[1]);
    input.refill();
    EXPECT_TRUE(input.ended());
    ::close(ends[0]);
}

}  // namespace
}  // namespace calcola
