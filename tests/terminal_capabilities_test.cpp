/*
 * Checks which escape sequence each capability ends up with, given a terminal's name and an
 * optional terminfo entry. The cases cover the fallbacks: nothing at all where the cursor cannot
 * be addressed, the table's plain form where an entry lacks a string, and plain forms throughout
 * for a named terminal without an entry. The entries are fixed strings from terminal_entries.hpp,
 * so the results do not depend on the machine's database.
 */
#include "terminal/terminal_capabilities.hpp"

#include <gtest/gtest.h>

#include "terminal_entries.hpp"

namespace calcola {
namespace {

using test_support::screen_entry;
using test_support::tmux_entry;
using test_support::xterm_entry;

// Uses the enumerator's value as an index into capability_rows, so the table's rows must stand in
// the order of the enumerators.
std::string plain(Capability capability) {
    return std::string(capability_rows[static_cast<std::size_t>(capability)].plain);
}

TEST(TerminalCapabilities, WithoutCursorAddressingNothingIsSent) {
    // Fills scroll_forward alone. The other slots stay empty optionals, cursor_address among them,
    // and that gap is what the last two cases turn on.
    const std::optional<EntryStrings> dumb_entry = test_support::entry({{Capability::scroll_forward, "\n"}});
    struct Case {
        const char* property;
        std::string_view name;
        std::optional<EntryStrings> entry;
    };
    const Case cases[] = {
        {"TERM unset or empty", "", std::nullopt},
        {"dumb, with no database", "dumb", std::nullopt},
        {"dumb, from its entry", "dumb", dumb_entry},
        {"an entry without cup", "printer", dumb_entry},
    };
    for (const Case& c : cases) {
        const TerminalCapabilities capabilities = terminal_capabilities(c.name, c.entry);
        EXPECT_FALSE(capabilities.addresses_cursor) << c.property;
        for (const std::string& sequence : capabilities.sequences) EXPECT_EQ(sequence, "") << c.property;
    }
}

TEST(TerminalCapabilities, AnEntrysOwnSequencesThePlainFormWhereItLacksOne) {
    const TerminalCapabilities tmux = terminal_capabilities("tmux-256color", tmux_entry);
    EXPECT_TRUE(tmux.addresses_cursor);
    EXPECT_EQ(tmux[Capability::attributes_off], "\x1b[m\x0f");
    EXPECT_EQ(tmux[Capability::clear_screen], "\x1b[H\x1b[J");
    EXPECT_EQ(tmux[Capability::cursor_style_reset], "\x1b[2 q");
    EXPECT_EQ(tmux[Capability::autowrap_off], plain(Capability::autowrap_off)) << "tmux's entry has no rmam";
    EXPECT_EQ(tmux[Capability::autowrap_on], plain(Capability::autowrap_on));
    EXPECT_EQ(terminal_capabilities("xterm", xterm_entry)[Capability::attributes_off], "\x1b(B\x1b[m");
}

TEST(TerminalCapabilities, NoShapeWhereTheEntryHasNoSs) {
    const TerminalCapabilities screen = terminal_capabilities("screen", screen_entry);
    EXPECT_EQ(screen[Capability::cursor_style], "");
    EXPECT_EQ(screen[Capability::cursor_style_reset], "") << "not even the plain reset";
    // A copy of xterm's entry with only the reset taken out: cursor_style is still there, so the
    // plain reset steps in, unlike for screen, which lacks both.
    EntryStrings style_without_reset = xterm_entry;
    style_without_reset[static_cast<std::size_t>(Capability::cursor_style_reset)].reset();
    EXPECT_EQ(terminal_capabilities("xterm", style_without_reset)[Capability::cursor_style_reset],
              plain(Capability::cursor_style_reset));
}

TEST(TerminalCapabilities, NoEntryFoundEverySequencePlain) {
    for (const TerminalCapabilities& capabilities :
         {terminal_capabilities("unknown-terminal", std::nullopt), plain_capabilities("xterm")}) {
        EXPECT_TRUE(capabilities.addresses_cursor);
        for (const CapabilityRow& row : capability_rows) EXPECT_EQ(capabilities[row.capability], row.plain);
    }
}

}  // namespace
}  // namespace calcola
