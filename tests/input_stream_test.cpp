#include "posix/streams/input_stream.hpp"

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

}  // namespace
}  // namespace calcola
