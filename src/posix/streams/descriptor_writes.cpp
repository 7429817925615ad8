/*
 * Pushes a whole buffer through write(), which may take only part of it at a time.
 */
#include "posix/streams/descriptor_writes.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace calcola {

bool write_all(int fd, const char* bytes, std::size_t length) {
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t written = ::write(fd, bytes + sent, length - sent);
        if (written > 0) {
            // After a short write the loop offers the rest: of 10 bytes with 4 taken, the last 6.
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            const int result = ::poll(&ready, 1, -1);
            // An interrupted poll leads back to write(), which finds out again whether there is
            // room.
            if (result < 0 && errno != EINTR) return false;
            if (result > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace calcola
