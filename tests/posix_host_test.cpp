#include "posix/posix_host.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "calculator/calculator.hpp"
#include "posix/threads/posix_compute.hpp"

namespace calcola {
namespace {

std::string target_of(int fd) {
    char path[PATH_MAX];
    std::string link = "/proc/self/fd/";  // appended: g++ 12 warns of "..." + std::string&& on 32-bit targets, wrongly
    link += std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    return length < 0 ? "(closed)" : std::string(path, static_cast<std::size_t>(length));
}

// The host whose end first checks that each standard stream that was closed
// at the start now stands for /dev/null, and ends with status 1 where one
// does not.
class CheckingHost final : public PosixHost {
  public:
    CheckingHost(bool closed_input, bool closed_output) : closed_input_(closed_input), closed_output_(closed_output) {}

    [[noreturn]] void end(int exit_status) override {
        const bool as_null = (!closed_input_ || target_of(STDIN_FILENO) == "/dev/null") &&
                             (!closed_output_ || target_of(STDOUT_FILENO) == "/dev/null");
        if (!as_null) ::_exit(1);
        PosixHost::end(exit_status);
    }

  private:
    bool closed_input_;
    bool closed_output_;
};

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
        CheckingHost host(close_input, close_output);
        PosixCompute compute(host.input_is_console());
        run_program(host, compute);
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

}  // namespace
}  // namespace calcola
