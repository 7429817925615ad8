#include "posix/output_channel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace calcola {
namespace {

// Everything written reaches the descriptor whole and in order, however the
// writes fall against the edge of the buffer: runs of single bytes, writes
// that fill it exactly, and writes larger than the buffer.
TEST(OutputChannel, WritesArriveWholeAndInOrderAcrossTheBuffersEdge) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    std::string received;
    std::thread reader([&] {
        char chunk[4096];
        for (ssize_t count; (count = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;) received.append(chunk, count);
    });
    std::string sent;
    {
        OutputChannel channel(pipe_ends[1]);
        const std::size_t sizes[] = {1, 7, 65'536 - 8, 1, 65'536, 3, 200'000, 1, 1, 65'535};
        char next = 'a';
        for (const std::size_t size : sizes) {
            std::string bytes;
            for (std::size_t i = 0; i < size; ++i) bytes += next = next == 'z' ? 'a' : static_cast<char>(next + 1);
            channel.write(bytes);
            sent += bytes;
        }
    }  // flushed as it goes
    ::close(pipe_ends[1]);
    reader.join();
    ::close(pipe_ends[0]);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

}  // namespace
}  // namespace calcola
