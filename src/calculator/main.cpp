#include <unistd.h>

#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "calculator/calculator.hpp"
#include "calculator/command_line.hpp"
#include "host/posix_host.hpp"

namespace {

// The text of --help, --version or a refusal; a standard output that cannot
// take it fails the command (status 1), as a Linux command does.
int print_and_exit(const calcola::CommandOutcome& outcome) {
    std::FILE* stream = outcome.action == calcola::CommandAction::print_and_exit ? stdout : stderr;
    std::fwrite(outcome.text.data(), 1, outcome.text.size(), stream);
    if (std::fflush(stream) != 0 && stream == stdout) {
        std::fputs("calcola: write error on standard output\n", stderr);
        return 1;
    }
    return outcome.exit_status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const calcola::CommandOutcome outcome = calcola::read_command_line(arguments, CALCOLA_VERSION);
    if (outcome.action != calcola::CommandAction::run_dialogue) return print_and_exit(outcome);
    // Kept off the stack, which holds only the frames of the run: its buffers
    // would otherwise take the stack past the room it has from the start.
    try {
        static calcola::PosixHost host;
        return calcola::run_program(host);
    } catch (const std::bad_alloc&) {
        // Memory ran out while the host was being set up, before the run
        // time could report it: a start-up failure, the text between two
        // line breaks, written without taking memory. Whatever of the
        // terminal the host had taken is back by now.
        constexpr std::string_view report = "\r\nOut of memory\r\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, report.data(), report.size());
        return 0;
    }
}
