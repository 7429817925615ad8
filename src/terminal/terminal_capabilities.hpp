#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calcola {

// The terminfo capabilities whose sequences the program sends to a terminal
// it draws on. Each is one row of capability_rows: its terminfo name and its
// plain form, the one that xterm-like terminals take, sent where the
// terminal's description lacks the capability or no description is found.
enum class Capability : std::uint8_t {
    cursor_address,
    scroll_region,
    cursor_invisible,
    cursor_normal,
    autowrap_on,
    autowrap_off,
    cursor_style,
    cursor_style_reset,
    scroll_forward,
    clear_screen,
    attributes_off,
};
inline constexpr std::size_t capability_count = 11;

struct CapabilityRow {
    Capability capability;
    std::string_view name;   // in the terminfo database
    std::string_view plain;  // the fallback
    std::string_view what;
};

// clang-format off
inline constexpr CapabilityRow capability_rows[] = {
    {Capability::cursor_address, "cup", "\x1b[%i%p1%d;%p2%dH", "the cursor to row p1, column p2, both from 0"},
    {Capability::scroll_region, "csr", "\x1b[%i%p1%d;%p2%dr", "rows p1 to p2 scroll as one (DECSTBM), the cursor homed"},
    {Capability::cursor_invisible, "civis", "\x1b[?25l", "the cursor hidden"},
    {Capability::cursor_normal, "cnorm", "\x1b[?25h", "the cursor shown as the terminal shows it"},
    {Capability::autowrap_on, "smam", "\x1b[?7h", "a character written in the last column wraps the next one"},
    {Capability::autowrap_off, "rmam", "\x1b[?7l", "a character written in the last column leaves the cursor there"},
    {Capability::cursor_style, "Ss", "\x1b[%p1%d q", "the cursor's shape p1 (DECSCUSR: 1 a block, 3 an underline)"},
    {Capability::cursor_style_reset, "Se", "\x1b[0 q", "the cursor's shape as the terminal had it"},
    {Capability::scroll_forward, "ind", "\n", "at the bottom of the scroll region, its rows up by one"},
    {Capability::clear_screen, "clear", "\x1b[H\x1b[2J", "the cursor home and every cell blank"},
    {Capability::attributes_off, "sgr0", "\x1b[0m", "every attribute off: the terminal's own colours"},
};
// clang-format on
static_assert(std::size(capability_rows) == capability_count);
consteval bool capability_rows_in_order() {
    for (std::size_t i = 0; i < capability_count; ++i) {
        if (static_cast<std::size_t>(capability_rows[i].capability) != i) return false;
    }
    return true;
}
static_assert(capability_rows_in_order(), "row i describes the capability numbered i");

// What a terminal's description says of the sequences above, as plain data:
// read from its terminfo entry by the host, used by the terminal layer.
struct TerminalCapabilities {
    std::string name;  // the terminal's kind, as TERM names it
    // Whether the cursor can be placed anywhere (the description has cup):
    // only then is the screen drawn on the terminal.
    bool addresses_cursor = true;
    // A capability's sequence, still with its parameters to put in
    // (capability_expansion.hpp); empty where nothing is to be sent.
    std::array<std::string, capability_count> sequences;

    const std::string& operator[](Capability capability) const {
        return sequences[static_cast<std::size_t>(capability)];
    }
};

// The strings of an entry, one per capability, none where it lacks it.
using EntryStrings = std::array<std::optional<std::string>, capability_count>;

// The capabilities of the terminal named `name`, from its terminfo entry
// where one was found:
// - no name (TERM unset or empty), "dumb", or an entry without cup: no cursor
//   addressing, and no sequence at all;
// - an entry: each capability as the entry has it, the plain form where it
//   lacks one, except the cursor's shape: an entry without Ss gets no shape
//   and no reset of it (one with Ss but no Se, the plain reset);
// - no entry found (no database, an unknown name): every capability plain.
TerminalCapabilities terminal_capabilities(std::string_view name, const std::optional<EntryStrings>& entry);

// Every capability in its plain form: a terminal of which nothing more is
// known than that it draws like xterm.
TerminalCapabilities plain_capabilities(std::string_view name = "");

}  // namespace calcola
