#pragma once

#include "posix/terminfo/terminfo_entry.hpp"
#include "terminal/terminal_capabilities.hpp"

namespace calcola {

// The sequences that the terminfo entry of `terminal_name` gives for the
// capabilities the program sends (terminal_capabilities.hpp says what stands
// in for those it lacks, and when the terminal is taken to have no cursor
// addressing). A null name is an unset TERM. Prints nothing, and leaves the
// terminfo state of the process as it found it.
TerminalCapabilities terminfo_capabilities(const char* terminal_name);
// The same from the entry of that name, already read.
TerminalCapabilities terminfo_capabilities(const char* terminal_name, const TerminfoEntry& entry);

}  // namespace calcola
