#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "terminal/terminal_capabilities.hpp"

namespace calcola::test_support {

// The strings of three terminfo entries as the database has them, for tests
// that do not depend on the database being there.
inline EntryStrings entry(std::initializer_list<std::pair<Capability, const char*>> strings) {
    EntryStrings found;
    for (const auto& [capability, value] : strings) found[static_cast<std::size_t>(capability)] = value;
    return found;
}

inline const EntryStrings xterm_entry = entry({
    {Capability::cursor_address, "\x1b[%i%p1%d;%p2%dH"},
    {Capability::scroll_region, "\x1b[%i%p1%d;%p2%dr"},
    {Capability::cursor_invisible, "\x1b[?25l"},
    {Capability::cursor_normal, "\x1b[?12l\x1b[?25h"},
    {Capability::autowrap_on, "\x1b[?7h"},
    {Capability::autowrap_off, "\x1b[?7l"},
    {Capability::cursor_style, "\x1b[%p1%d q"},
    {Capability::cursor_style_reset, "\x1b[2 q"},
    {Capability::scroll_forward, "\n"},
    {Capability::clear_screen, "\x1b[H\x1b[2J"},
    {Capability::attributes_off, "\x1b(B\x1b[m"},
});

// tmux's own: no smam or rmam, sgr0 with a shift-in.
inline const EntryStrings tmux_entry = entry({
    {Capability::cursor_address, "\x1b[%i%p1%d;%p2%dH"},
    {Capability::scroll_region, "\x1b[%i%p1%d;%p2%dr"},
    {Capability::cursor_invisible, "\x1b[?25l"},
    {Capability::cursor_normal, "\x1b[34h\x1b[?25h"},
    {Capability::cursor_style, "\x1b[%p1%d q"},
    {Capability::cursor_style_reset, "\x1b[2 q"},
    {Capability::scroll_forward, "\n"},
    {Capability::clear_screen, "\x1b[H\x1b[J"},
    {Capability::attributes_off, "\x1b[m\x0f"},
});

// GNU screen's: as tmux's, without a cursor shape.
inline const EntryStrings screen_entry = entry({
    {Capability::cursor_address, "\x1b[%i%p1%d;%p2%dH"},
    {Capability::scroll_region, "\x1b[%i%p1%d;%p2%dr"},
    {Capability::cursor_invisible, "\x1b[?25l"},
    {Capability::cursor_normal, "\x1b[34h\x1b[?25h"},
    {Capability::scroll_forward, "\n"},
    {Capability::clear_screen, "\x1b[H\x1b[J"},
    {Capability::attributes_off, "\x1b[m\x0f"},
});

}  // namespace calcola::test_support
