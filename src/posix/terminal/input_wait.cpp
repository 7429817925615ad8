/*
 * Polls the input and the signal pipe together, so that either one ends the wait.
 */
#include "posix/terminal/input_wait.hpp"

#include <poll.h>

#include "posix/terminal/signal_handling.hpp"

namespace calcola {

bool wait_until_readable(int fd, int timeout_milliseconds) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    const int count = ::poll(watched, watched[1].fd >= 0 ? 2 : 1, timeout_milliseconds);
    // Hangup and error count as readable: the read that follows reports them.
    return count > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace calcola
