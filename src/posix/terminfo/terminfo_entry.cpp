#include "posix/terminfo/terminfo_entry.hpp"

#if defined(CALCOLA_TERMINFO_LIBRARY)
#include <dlfcn.h>
#endif

namespace calcola {

#if defined(CALCOLA_TERMINFO_LIBRARY)

namespace {

// The terminfo library's functions that are used, as it exports them (its
// TERMINAL is opaque here). It is loaded only when a terminal asks for its
// entry, so that a run with no terminal never maps it: loading a library
// and binding its symbols costs every start a tenth of a millisecond.
struct TerminfoLibrary {
    int (*setupterm)(const char* name, int fd, int* error) = nullptr;
    char* (*tigetstr)(const char* name) = nullptr;
    void* (*set_curterm)(void* terminal) = nullptr;
    int (*del_curterm)(void* terminal) = nullptr;
    void** cur_term = nullptr;
};

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

// Null where the library cannot be had: not installed, or no memory for it
// under a limit. The program then knows no entry, as a build without the
// library does: the built-in keys and the plain sequences.
TerminfoLibrary* load_terminfo_library() {
    static TerminfoLibrary library;
    void* handle = ::dlopen(CALCOLA_TERMINFO_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    const bool bound = bind(handle, "setupterm", library.setupterm) && bind(handle, "tigetstr", library.tigetstr) &&
                       bind(handle, "set_curterm", library.set_curterm) &&
                       bind(handle, "del_curterm", library.del_curterm) && bind(handle, "cur_term", library.cur_term);
    if (!bound) {
        ::dlclose(handle);
        return nullptr;
    }
    return &library;
}

TerminfoLibrary* terminfo_library() {
    static TerminfoLibrary* const library = load_terminfo_library();
    return library;
}

}  // namespace

bool terminfo_library_loads() { return terminfo_library() != nullptr; }

TerminfoEntry::TerminfoEntry(const char* terminal_name) {
    if (terminal_name == nullptr || *terminal_name == '\0') return;
    TerminfoLibrary* library = terminfo_library();
    if (library == nullptr) return;
    previous_ = *library->cur_term;
    // With an error pointer setupterm reports failures there instead of
    // printing them; no file descriptor: only the entry is wanted.
    int error = 0;
    constexpr int no_terminal = -1;
    found_ = library->setupterm(terminal_name, no_terminal, &error) == 0 && error == 1;
    if (!found_) library->set_curterm(previous_);
}

TerminfoEntry::~TerminfoEntry() {
    if (!found_) return;
    TerminfoLibrary* library = terminfo_library();
    library->del_curterm(*library->cur_term);
    library->set_curterm(previous_);
}

const char* TerminfoEntry::string_capability(const char* name) const {
    if (!found_) return nullptr;
    // tigetstr answers null for a capability the entry lacks and (char*)-1
    // for a name that is not a string capability.
    const char* value = terminfo_library()->tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

#else

bool terminfo_library_loads() { return false; }
TerminfoEntry::TerminfoEntry(const char*) {}
TerminfoEntry::~TerminfoEntry() = default;
const char* TerminfoEntry::string_capability(const char*) const { return nullptr; }

#endif

}  // namespace calcola
