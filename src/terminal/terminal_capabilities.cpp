/*
 * Settles which sequences a terminal gets by starting from the plain table and laying the
 * terminal's own strings over it. The cases that rule out cursor addressing return early, with
 * every sequence left empty.
 */
#include "terminal/terminal_capabilities.hpp"

namespace calcola {
namespace {

std::size_t index(Capability capability) { return static_cast<std::size_t>(capability); }

TerminalCapabilities without_cursor_addressing(std::string_view name) {
    TerminalCapabilities capabilities;
    capabilities.name = name;
    capabilities.addresses_cursor = false;
    return capabilities;
}

}  // namespace

TerminalCapabilities plain_capabilities(std::string_view name) {
    TerminalCapabilities capabilities;
    capabilities.name = name;
    for (const CapabilityRow& row : capability_rows) capabilities.sequences[index(row.capability)] = row.plain;
    return capabilities;
}

TerminalCapabilities terminal_capabilities(std::string_view name, const std::optional<EntryStrings>& entry) {
    if (name.empty() || name == "dumb") return without_cursor_addressing(name);
    if (!entry) return plain_capabilities(name);
    const EntryStrings& found = *entry;
    if (!found[index(Capability::cursor_address)]) return without_cursor_addressing(name);
    TerminalCapabilities capabilities = plain_capabilities(name);
    for (std::size_t i = 0; i < capability_count; ++i) {
        // An empty string in the entry counts as found and replaces the plain form, so nothing is
        // sent for it.
        if (found[i]) capabilities.sequences[i] = *found[i];
    }
    // Has to follow the overlay: it removes the plain shapes filled in above, and also an Se that
    // the entry has without Ss.
    if (!found[index(Capability::cursor_style)]) {
        capabilities.sequences[index(Capability::cursor_style)].clear();
        capabilities.sequences[index(Capability::cursor_style_reset)].clear();
    }
    return capabilities;
}

}  // namespace calcola
