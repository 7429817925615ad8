#include "posix/streams/signals_held_off.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "posix/streams/output_channel.hpp"

namespace calcola {
namespace {

bool held_on_this_thread(int signal_number) {
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, signal_number) == 1;
}

// Every signal whose handler hands the terminal back is held off, the
// faults never (one held off would end the program unhandled), and the
// mask is as it was once the guards go.
TEST(SignalsHeldOff, HoldsEverySignalButTheFaultsWhileAGuardLives) {
    const int handing_back[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGWINCH, SIGRTMIN};
    {
        const SignalsHeldOff outer;
        { const SignalsHeldOff inner; }
        for (const int signal_number : handing_back) EXPECT_TRUE(held_on_this_thread(signal_number)) << signal_number;
        for (const int fault : fault_signals) EXPECT_FALSE(held_on_this_thread(fault)) << fault;
    }
    for (const int signal_number : handing_back) EXPECT_FALSE(held_on_this_thread(signal_number)) << signal_number;
}

std::atomic<long> bytes_read{0};
std::atomic<long> read_when_handled{-1};

void note_when_handled(int) { read_when_handled = bytes_read.load(); }

// A send to a terminal with no room is cut short where a signal comes;
// under the guard the signal is taken only once the whole send has gone
// out. The signal comes while the writer is held up by a full pipe: its
// handler must not run before the reader has taken what the pipe could not
// hold (less the one read that may not have been counted yet).
TEST(SignalsHeldOff, ASignalDuringATerminalSendIsTakenOnceTheSendIsWhole) {
    struct sigaction action {};
    struct sigaction before {};
    action.sa_handler = note_when_handled;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int capacity = ::fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    const std::string sent(static_cast<std::size_t>(capacity) * 8, 'x');
    bytes_read = 0;
    read_when_handled = -1;

    std::atomic<pthread_t> writer_thread{};
    std::atomic<bool> writer_known{false};
    std::thread writer([&] {
        writer_thread = ::pthread_self();
        writer_known = true;
        OutputChannel channel(pipe_ends[1]);
        channel.hold_off_signals_while_sending();
        channel.write(sent);
        channel.flush();
    });
    int queued = 0;
    while (!writer_known || queued < capacity) ::ioctl(pipe_ends[0], FIONREAD, &queued);  // the writer held up
    ::pthread_kill(writer_thread.load(), SIGUSR1);
    char chunk[1024];
    while (bytes_read < static_cast<long>(sent.size())) {
        const ssize_t count = ::read(pipe_ends[0], chunk, sizeof chunk);
        ASSERT_GT(count, 0);
        bytes_read += count;
    }
    writer.join();
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_GE(read_when_handled.load(), static_cast<long>(sent.size() - sizeof chunk) - capacity);
}

}  // namespace
}  // namespace calcola
