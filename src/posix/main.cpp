#include <unistd.h>

#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "calculator/calculator.hpp"
#include "calculator/command_line.hpp"
#include "console/texts.hpp"
#include "posix/posix_host.hpp"
#include "posix/streams/descriptor_writes.hpp"
#include "posix/terminal/terminal_session.hpp"
#include "posix/threads/posix_compute.hpp"
#include "posix/threads/program_stack.hpp"

namespace {

// The text of --help, --version or a refusal; a standard output that cannot
// take it fails the command (status 1), as a Linux command does.
int print_and_exit(const calcola::CommandOutcome& outcome) {
    std::FILE* stream = outcome.action == calcola::CommandAction::print_and_exit ? stdout : stderr;
    std::fwrite(outcome.text.data(), 1, outcome.text.size(), stream);
    if (std::fflush(stream) != 0 && stream == stdout) {
        std::fwrite(calcola::text::write_error.data(), 1, calcola::text::write_error.size(), stderr);
        return 1;
    }
    return outcome.exit_status;
}

// Memory that runs out while the host is being set up, before the run time
// reports it itself: a start-up failure, the text between two line breaks.
// Nothing is thrown, since there may be no memory left to throw with; the
// terminal, if the host has taken it already, is handed back first, and the
// report is written without taking memory.
[[noreturn]] void end_for_lack_of_memory_at_start() {
    calcola::give_terminal_back_now();
    constexpr std::string_view report = calcola::text::start_out_of_memory;
    calcola::write_all(STDOUT_FILENO, report.data(), report.size());
    ::_exit(0);
}

// The command line read, and the dialogue run on the POSIX host with its
// compute services.
int run_calcola(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const calcola::CommandOutcome outcome = calcola::read_command_line(arguments, CALCOLA_VERSION);
    if (outcome.action != calcola::CommandAction::run_dialogue) return print_and_exit(outcome);
    // Kept off the stack, which holds only the frames of the run: its buffers
    // would otherwise take the stack past the room it has from the start.
    static calcola::PosixHost host;
    static calcola::PosixCompute compute(host.input_is_console());
    return calcola::run_program(host, compute);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(end_for_lack_of_memory_at_start);
    // Under a small stack limit the program runs on a stack of its own; with
    // no room for that either, it cannot start.
    if (const std::optional<int> status = calcola::run_with_stack_room(run_calcola, argc, argv)) return *status;
    end_for_lack_of_memory_at_start();
}
