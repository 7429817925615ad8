// The floor program with one more thing that the calculator's start or exit
// does, so that whole runs of the two side by side price that thing alone:
//   startup_probe                the floor program itself
//   startup_probe cores          the allowed cores, the machine's online
//                                cores and the runnable threads of
//                                /proc/loadavg, as a redirected run reads them
//   startup_probe stat           one reading of /proc/stat, the per-core
//                                times that a run at a terminal reads twice
//   startup_probe leave K        K threads started, waiting on a condition,
//                                and the process ended with them waiting
//   startup_probe join K         the same, the threads woken and joined
//                                before the end
// Built like the floor program; a second build of it links the terminfo
// library too, which the calculator loads at every start.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::mutex end_mutex;
std::condition_variable end_signal;
bool ended = false;

void wait_for_end() {
    std::unique_lock lock(end_mutex);
    end_signal.wait(lock, [] { return ended; });
}

void read_whole(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[8192];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
}

void look_at_cores() {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    static_cast<void>(sysconf(_SC_NPROCESSORS_ONLN));
    read_whole("/proc/loadavg");
}

bool write_line() {
    std::string line(99, '7');
    line += '\n';
    return write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::string input;
    char chunk[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;) input.append(chunk, static_cast<std::size_t>(n));
    const std::string_view action = argc > 1 ? argv[1] : "";
    const int thread_count = argc > 2 ? std::atoi(argv[2]) : 0;
    if (action == "cores") look_at_cores();
    if (action == "stat") read_whole("/proc/stat");
    std::vector<std::thread> threads;
    if (action == "leave" || action == "join") {
        for (int i = 0; i < thread_count; ++i) threads.emplace_back(wait_for_end);
    }
    const bool written = write_line();
    if (action == "leave") _exit(written ? 0 : 1);
    {
        const std::lock_guard lock(end_mutex);
        ended = true;
    }
    end_signal.notify_all();
    for (std::thread& thread : threads) thread.join();
    return written ? 0 : 1;
}
