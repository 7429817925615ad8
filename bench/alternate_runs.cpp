// Runs several commands in turn, one run of each after the other, so that
// the load of a shared machine falls on all of them alike, and prints for
// each the median wall time, the median CPU time (user + system, all its
// threads) and the least wall time, in milliseconds.
//
// Usage: alternate_runs RUNS LABEL STDIN PROGRAM [ARGS...] [-- LABEL STDIN PROGRAM [ARGS...]] ...
// Each command reads STDIN (a file) and writes to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::string input;
    std::vector<char*> argv;  // null-terminated
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
};

double milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// One run: wall time from fork to the end of the wait, CPU time from the
// child's resource usage.
bool run_once(Command& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int in = open(command.input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        execvp(command.argv[0], command.argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    const auto end = std::chrono::steady_clock::now();
    command.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    command.cpu_ms.push_back(milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime));
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RUNS LABEL STDIN PROGRAM [ARGS...] [-- LABEL STDIN PROGRAM ...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Command> commands;
    for (int i = 2; i < argc;) {
        if (argc - i < 3) return 2;
        Command command{argv[i], argv[i + 1], {}, {}, {}};
        for (i += 2; i < argc && std::string(argv[i]) != "--"; ++i) command.argv.push_back(argv[i]);
        command.argv.push_back(nullptr);
        commands.push_back(std::move(command));
        if (i < argc) ++i;
    }
    // Warm-up runs fill the page cache; they are not counted.
    for (int round = -3; round < runs; ++round) {
        for (Command& command : commands) {
            if (!run_once(command)) {
                std::fprintf(stderr, "%s failed\n", command.label.c_str());
                return 1;
            }
            if (round < 0) {
                command.wall_ms.pop_back();
                command.cpu_ms.pop_back();
            }
        }
    }
    for (const Command& command : commands) {
        std::printf("%-40s wall median %7.2f ms, least %7.2f ms; CPU median %7.2f ms\n", command.label.c_str(),
                    median(command.wall_ms), *std::min_element(command.wall_ms.begin(), command.wall_ms.end()),
                    median(command.cpu_ms));
    }
}
