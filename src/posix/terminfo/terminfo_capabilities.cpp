/*
 * Collects the strings that a terminfo entry has for the rows of capability_rows and hands them,
 * with the terminal's name, to terminal_capabilities, which makes the result.
 */
#include "posix/terminfo/terminfo_capabilities.hpp"

#include <string>

#include "posix/terminfo/terminfo_entry.hpp"

namespace calcola {

TerminalCapabilities terminfo_capabilities(const char* terminal_name) {
    return terminfo_capabilities(terminal_name, TerminfoEntry(terminal_name));
}

TerminalCapabilities terminfo_capabilities(const char* terminal_name, const TerminfoEntry& entry) {
    const std::string name = terminal_name != nullptr ? terminal_name : "";
    // Left without a value when no entry was found, which keeps that case distinct from an entry
    // that lacks all these capabilities.
    std::optional<EntryStrings> strings;
    if (entry.found()) {
        strings.emplace();
        for (const CapabilityRow& row : capability_rows) {
            const std::string capability_name(row.name);
            if (const char* value = entry.string_capability(capability_name.c_str())) {
                (*strings)[static_cast<std::size_t>(row.capability)] = value;
            }
        }
    }
    return terminal_capabilities(name, strings);
}

}  // namespace calcola
