#include "posix/terminfo/terminfo_entry.hpp"

#if defined(CALCOLA_HAVE_TERMINFO)
#include <term.h>  // last: it defines macros with common names
#endif

namespace calcola {

#if defined(CALCOLA_HAVE_TERMINFO)

TerminfoEntry::TerminfoEntry(const char* terminal_name) : previous_(cur_term) {
    if (terminal_name == nullptr || *terminal_name == '\0') return;
    // With an error pointer setupterm reports failures there instead of
    // printing them; no file descriptor: only the entry is wanted.
    int error = 0;
    constexpr int no_terminal = -1;
    found_ = setupterm(terminal_name, no_terminal, &error) == 0 && error == 1;
    if (!found_) set_curterm(static_cast<TERMINAL*>(previous_));
}

TerminfoEntry::~TerminfoEntry() {
    if (!found_) return;
    del_curterm(cur_term);
    set_curterm(static_cast<TERMINAL*>(previous_));
}

const char* TerminfoEntry::string_capability(const char* name) const {
    if (!found_) return nullptr;
    // tigetstr answers null for a capability the entry lacks and (char*)-1
    // for a name that is not a string capability.
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

#else

TerminfoEntry::TerminfoEntry(const char*) {}
TerminfoEntry::~TerminfoEntry() = default;
const char* TerminfoEntry::string_capability(const char*) const { return nullptr; }

#endif

}  // namespace calcola
