#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace calcola {

// Everything the program changes on a terminal while it runs. Each is one
// row of terminal_mode_rows: what sets it, what undoes it, and why.
enum class TerminalMode : std::uint8_t {
    default_attributes,
    cursor_hidden,
    cursor_shape,
    autowrap_off,
    scroll_region,
    alt_sends_escape,
};
inline constexpr std::size_t terminal_mode_count = 6;

// When a mode is given back, around the last placement of the cursor: the
// screen's modes before it (resetting the scroll region homes the cursor, and
// with autowrap on again the terminal wraps any text left on it as it likes),
// the cursor's after it, so that the cursor shows only where it stays.
enum class ModeGroup : std::uint8_t { screen, cursor };

struct TerminalModeRow {
    TerminalMode mode;
    std::string_view set;    // sent when the terminal is taken; empty: set while the screen is drawn
    std::string_view reset;  // sent when it is given back
    ModeGroup group;
    bool keyboard_only;  // in effect only while the keyboard is read from the terminal
    std::string_view why;
};

// The modes in the order they are taken; they are given back in the reverse
// order. The sequences are the plain forms that xterm-like terminals take.
// clang-format off
inline constexpr TerminalModeRow terminal_mode_rows[] = {
    {TerminalMode::default_attributes, "\x1b[0m", "\x1b[0m", ModeGroup::screen, false,
     "SGR 0: every cell light grey on black as the terminal shows it; the screen has one attribute"},
    {TerminalMode::cursor_hidden, "\x1b[?25l", "\x1b[?25h", ModeGroup::cursor, false,
     "DECTCEM: the cursor shows only while an entry waits for a key"},
    {TerminalMode::cursor_shape, "", "\x1b[0 q", ModeGroup::cursor, false,
     "DECSCUSR: an underline in overwrite mode, a block in insert mode, set as an entry waits"},
    {TerminalMode::autowrap_off, "\x1b[?7l", "\x1b[?7h", ModeGroup::screen, false,
     "DECAWM: column 80 filled leaves the cursor there; the screen wraps rows itself, deferred"},
    {TerminalMode::scroll_region, "", "\x1b[r", ModeGroup::screen, false,
     "DECSTBM: the text window scrolls as a region and row 25 stays; its bottom row follows the "
     "terminal's height, so it is set as the screen is first drawn"},
    {TerminalMode::alt_sends_escape, "\x1b[?1036s\x1b[?1036h", "\x1b[?1036l\x1b[?1036r", ModeGroup::screen, true,
     "XTSAVE, DECSET 1036: Alt with a key sent as Esc before the key, not as the key's character with "
     "its eighth bit set, which would type an accented letter; given back switched off (the default), "
     "then the saved mode restored where the terminal can"},
};
// clang-format on
static_assert(std::size(terminal_mode_rows) == terminal_mode_count);
consteval bool rows_in_mode_order() {
    for (std::size_t i = 0; i < terminal_mode_count; ++i) {
        if (static_cast<std::size_t>(terminal_mode_rows[i].mode) != i) return false;
    }
    return true;
}
static_assert(rows_in_mode_order(), "row i describes the mode numbered i");

// The escape sequences that set the text cursor's shape on a kind of
// terminal; the default shape is the cursor_shape mode's reset there.
struct CursorShapeSequences {
    std::string underline;
    std::string block;
    std::string default_shape;
};
CursorShapeSequences cursor_shape_sequences(std::string_view terminal_name);

// The modes as one terminal takes them: the rows' sequences, with the cursor
// shapes of its kind, and the keyboard's modes only while the keyboard is
// read from it.
class TerminalModes {
  public:
    TerminalModes(std::string_view terminal_name, bool keyboard_on_terminal);

    const std::string& set(TerminalMode mode) const { return set_[index(mode)]; }
    const std::string& reset(TerminalMode mode) const { return reset_[index(mode)]; }
    const CursorShapeSequences& cursor_shapes() const { return cursor_shapes_; }

    // Taking the terminal, at the start and after a stop: every mode set
    // that is not set while drawing, in the table's order.
    std::string taking() const;
    // Giving it back: the modes of one group undone, in the reverse order.
    std::string giving_back(ModeGroup group) const;

  private:
    static std::size_t index(TerminalMode mode) { return static_cast<std::size_t>(mode); }
    bool in_effect(const TerminalModeRow& row) const { return keyboard_on_terminal_ || !row.keyboard_only; }

    std::array<std::string, terminal_mode_count> set_;
    std::array<std::string, terminal_mode_count> reset_;
    CursorShapeSequences cursor_shapes_;
    bool keyboard_on_terminal_;
};

}  // namespace calcola
