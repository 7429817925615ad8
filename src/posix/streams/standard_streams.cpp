#include "posix/streams/standard_streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <iterator>

namespace calcola {

void open_missing_standard_streams() {
    // One look at all three: a descriptor that is not open answers POLLNVAL.
    pollfd streams[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (::poll(streams, std::size(streams), 0) <= 0) return;
    for (const pollfd& stream : streams) {
        if ((stream.revents & POLLNVAL) == 0) continue;
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd >= 0 && null_fd != stream.fd) {
            ::dup2(null_fd, stream.fd);
            ::close(null_fd);
        }
    }
}

}  // namespace calcola
