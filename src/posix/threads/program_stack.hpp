#pragma once

#include <cstddef>
#include <optional>

namespace calcola {

// The room the program's own frames get: the deepest of them, the terminal's
// description read from its terminfo entry, take about 130 KiB, and a
// sanitized build several times more.
inline constexpr std::size_t program_stack_bytes = 1024 * 1024;

// Runs `program(argc, argv)` where its frames have room, and answers what it
// returns: on the main thread when the stack limit (ulimit -s) leaves twice
// that room, the arguments and the environment included (the system keeps
// them to a quarter of the limit); else on a thread of its own with a stack
// of program_stack_bytes (the evaluation's workers have stacks of their own
// size anyway). Nothing when that thread cannot be had (no memory for its
// stack, a limit on threads): the program has no room to run.
std::optional<int> run_with_stack_room(int (*program)(int, char**), int argc, char** argv);

}  // namespace calcola
