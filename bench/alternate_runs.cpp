// Runs several commands in turn, one run of each after the other, so that
// the load of a shared machine falls on all of them alike, and prints for
// each the medians of its wall and CPU time (user + system, all its
// threads), in milliseconds. Each round runs the commands in an order of
// its own (shuffled, the same from one session to the next), so that no
// command always runs right after the same other one: a run pays for what
// the one before left behind (a large process's teardown, say).
//
// Usage: alternate_runs RUNS COMMAND [-- COMMAND]...
//   COMMAND  LABEL STDIN CORES [NAME=VALUE]... PROGRAM [ARGS...]
//            reads the file STDIN, writes standard output and standard
//            error to /dev/null, with NAME=VALUE added to its environment,
//            on CORES: "all", or the cores it may run on as taskset -c
//            takes them ("0", "0,1", "0-6"), set in the child before it
//            starts the program, so that no second program's start-up is
//            timed with it.
//
// Output, one line per command, fields separated by tabs:
//   LABEL RUNS WALL_MEDIAN WALL_LEAST WALL_Q1 WALL_Q3 CPU_MEDIAN
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string label;
    std::string input;
    bool all_cores = true;
    cpu_set_t cores;
    std::vector<char*> environment;  // NAME=VALUE, added in the child
    std::vector<char*> argv;         // null-terminated
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
};

double milliseconds(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

// "0-3,8" as a core set; false where the list is not one.
bool parse_cores(const char* list, cpu_set_t& set) {
    CPU_ZERO(&set);
    const char* p = list;
    while (*p != '\0') {
        char* end = nullptr;
        const long first = std::strtol(p, &end, 10);
        long last = first;
        if (end == p || first < 0) return false;
        if (*end == '-') {
            p = end + 1;
            last = std::strtol(p, &end, 10);
            if (end == p || last < first) return false;
        }
        for (long core = first; core <= last && core < CPU_SETSIZE; ++core) CPU_SET(static_cast<int>(core), &set);
        if (*end != ',' && *end != '\0') return false;
        p = *end == ',' ? end + 1 : end;
    }
    return CPU_COUNT(&set) > 0;
}

// In the child: the streams, the cores, the environment, then the program.
[[noreturn]] void start_child(const Command& command) {
    const int in = open(command.input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (!command.all_cores && sched_setaffinity(0, sizeof command.cores, &command.cores) != 0) _exit(127);
    for (char* assignment : command.environment) putenv(assignment);
    execvp(command.argv[0], command.argv.data());
    _exit(127);
}

// One run: wall time from the fork to the end of the wait, CPU time from
// the child's resource usage.
bool run_once(Command& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) start_child(command);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    const auto end = std::chrono::steady_clock::now();
    command.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    command.cpu_ms.push_back(milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime));
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

// The value at fraction `at` (0.5 the median) of the sorted values, between
// the two nearest where it falls between them.
double quantile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    const double position = at * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
}

// The commands of the command line from `first` on, separated by "--".
bool parse_commands(int argc, char** argv, int first, std::vector<Command>& commands) {
    for (int i = first; i < argc;) {
        if (argc - i < 4) return false;
        Command command;
        command.label = argv[i];
        command.input = argv[i + 1];
        command.all_cores = std::string(argv[i + 2]) == "all";
        if (!command.all_cores && !parse_cores(argv[i + 2], command.cores)) return false;
        for (i += 3; i < argc && std::strchr(argv[i], '=') != nullptr && argv[i][0] != '='; ++i)
            command.environment.push_back(argv[i]);
        for (; i < argc && std::string(argv[i]) != "--"; ++i) command.argv.push_back(argv[i]);
        if (command.argv.empty()) return false;
        command.argv.push_back(nullptr);
        commands.push_back(std::move(command));
        if (i < argc) ++i;
    }
    return !commands.empty();
}

// The rounds, three first that fill the page cache and are not counted.
bool run_rounds(std::vector<Command>& commands, int runs) {
    std::vector<std::size_t> order(commands.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937 shuffler(27);
    for (int round = -3; round < runs; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const std::size_t i : order) {
            Command& command = commands[i];
            if (!run_once(command)) {
                std::fprintf(stderr, "alternate_runs: %s failed\n", command.label.c_str());
                return false;
            }
            if (round < 0) {
                command.wall_ms.pop_back();
                command.cpu_ms.pop_back();
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Command> commands;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || !parse_commands(argc, argv, 2, commands)) {
        std::fprintf(stderr, "usage: %s RUNS LABEL STDIN CORES [NAME=VALUE]... PROGRAM [ARGS...] [-- LABEL ...]\n",
                     argv[0]);
        return 2;
    }
    if (!run_rounds(commands, runs)) return 1;
    for (const Command& c : commands) {
        std::printf("%s\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", c.label.c_str(), runs, quantile(c.wall_ms, 0.5),
                    *std::min_element(c.wall_ms.begin(), c.wall_ms.end()), quantile(c.wall_ms, 0.25),
                    quantile(c.wall_ms, 0.75), quantile(c.cpu_ms, 0.5));
    }
}
