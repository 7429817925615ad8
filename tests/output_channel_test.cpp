#include "posix/streams/output_channel.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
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

// The bytes of one write() reach the descriptor in one send, never split
// at the buffer's edge: on the terminal a control sequence must not be cut
// by what a stop writes between two sends. A packet socket keeps the sends
// apart.
TEST(OutputChannel, EachWriteIsSentInOnePiece) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    const int buffer_size = 1 << 20;
    ASSERT_EQ(::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer_size, sizeof buffer_size), 0);
    ASSERT_EQ(::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof buffer_size), 0);
    const std::size_t sizes[] = {65'530, 10, 65'536, 3, 70'000, 20};
    {
        OutputChannel channel(ends[0]);
        char next = 'a';
        for (const std::size_t size : sizes) channel.write(std::string(size, next++));
    }
    ::close(ends[0]);
    std::string packet(200'000, '\0');
    for (ssize_t count; (count = ::recv(ends[1], packet.data(), packet.size(), 0)) > 0;) {
        // Each packet holds whole writes: a run of one letter ends where the
        // next begins, and every run has the length of its write.
        for (std::size_t at = 0; at < static_cast<std::size_t>(count);) {
            const std::size_t write_index = static_cast<std::size_t>(packet[at] - 'a');
            ASSERT_LT(write_index, std::size(sizes));
            const std::size_t run = packet.find_first_not_of(packet[at], at);
            const std::size_t length = std::min<std::size_t>(run, count) - at;
            EXPECT_EQ(length, sizes[write_index]) << "write " << write_index << " split";
            at += length;
        }
    }
    ::close(ends[1]);
}

}  // namespace
}  // namespace calcola
