#pragma once

#include <span>
#include <string>
#include <string_view>

namespace calcola {

// What the command line asks for. With no argument the dialogue runs; the
// two options of a Linux command print their text and end; anything else is
// refused before the terminal is touched.
enum class CommandAction {
    run_dialogue,
    print_and_exit,   // `text` to standard output, then `exit_status` (0)
    refuse_and_exit,  // `text`, one line, to standard error, then `exit_status` (2)
};

struct CommandOutcome {
    CommandAction action = CommandAction::run_dialogue;
    std::string text;
    int exit_status = 0;
};

// The arguments after the program name. The first argument that is not an
// option of the table is refused, whatever stands around it; otherwise the
// first option decides.
CommandOutcome read_command_line(std::span<const std::string_view> arguments, std::string_view version);

}  // namespace calcola
