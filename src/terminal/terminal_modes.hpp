#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/terminal_capabilities.hpp"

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

// When a mode is in effect: while the program draws its screen on the
// terminal, or while it reads the keyboard from it.
enum class ModeScope : std::uint8_t { drawing, keyboard };

// A mode's sequence: the terminal's own for a capability (its terminfo
// entry's, or the plain form), else a sequence of the program's own where
// terminfo has no capability for it; neither: nothing is sent.
struct ModeSequence {
    std::optional<Capability> capability = std::nullopt;
    std::string_view own = {};
};

struct TerminalModeRow {
    TerminalMode mode;
    ModeSequence set;    // sent when the terminal is taken; none: set while the screen is drawn
    ModeSequence reset;  // sent when it is given back
    ModeGroup group;
    ModeScope scope;
    std::string_view why;
};

// The modes in the order they are taken; they are given back in the reverse
// order.
// clang-format off
inline constexpr TerminalModeRow terminal_mode_rows[] = {
    {TerminalMode::default_attributes, {Capability::attributes_off}, {Capability::attributes_off},
     ModeGroup::screen, ModeScope::drawing,
     "sgr0: every cell in the terminal's own colours; the screen has one attribute"},
    {TerminalMode::cursor_hidden, {Capability::cursor_invisible}, {Capability::cursor_normal},
     ModeGroup::cursor, ModeScope::drawing,
     "civis, cnorm: the cursor shows only while an entry waits for a key"},
    {TerminalMode::cursor_shape, {}, {Capability::cursor_style_reset}, ModeGroup::cursor, ModeScope::drawing,
     "Ss, Se: an underline in overwrite mode, a block in insert mode, set as an entry waits; given back as "
     "the terminal had it, and never touched where its description has no Ss"},
    {TerminalMode::autowrap_off, {Capability::autowrap_off}, {Capability::autowrap_on},
     ModeGroup::screen, ModeScope::drawing,
     "rmam, smam: column 80 filled leaves the cursor there; the screen wraps rows itself, deferred"},
    {TerminalMode::scroll_region, {}, {.own = "\x1b[r"}, ModeGroup::screen, ModeScope::drawing,
     "csr: the text window scrolls as a region while the legend is on row 25, which stays; it follows "
     "the terminal's height, so it is set as the screen is drawn. Given back as DECSTBM without "
     "parameters, the whole terminal at whatever size it has then (every csr of the terminfo database "
     "is DECSTBM)"},
    {TerminalMode::alt_sends_escape, {.own = "\x1b[?1036s\x1b[?1036h"}, {.own = "\x1b[?1036l\x1b[?1036r"},
     ModeGroup::screen, ModeScope::keyboard,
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

// The escape sequences that set the text cursor's shape on a terminal; the
// default shape is the cursor_shape mode's reset there. All empty where the
// terminal's shape is not to be touched.
struct CursorShapeSequences {
    std::string underline;
    std::string block;
    std::string default_shape;
};
// The Linux console sizes its cursor in sequences of its own, whatever its
// description says; any other terminal takes its Ss and Se.
CursorShapeSequences cursor_shape_sequences(const TerminalCapabilities& capabilities);

// The modes as one terminal takes them: the rows' sequences from its
// capabilities, with the cursor shapes of its kind; the drawing modes only
// while the screen is drawn on it, the keyboard's only while the keyboard is
// read from it, and none on a terminal without cursor addressing.
class TerminalModes {
  public:
    TerminalModes(TerminalCapabilities capabilities, bool keyboard_on_terminal, bool screen_drawn = true);

    const std::string& set(TerminalMode mode) const { return set_[index(mode)]; }
    const std::string& reset(TerminalMode mode) const { return reset_[index(mode)]; }
    const CursorShapeSequences& cursor_shapes() const { return cursor_shapes_; }
    const TerminalCapabilities& capabilities() const { return capabilities_; }
    // A capability that takes no parameters as it is sent: its padding left
    // out (capability_expansion.hpp).
    const std::string& sequence(Capability capability) const {
        return without_parameters_[static_cast<std::size_t>(capability)];
    }

    // Taking the terminal, at the start and after a stop: every mode in
    // effect set, in the table's order, those set while drawing excepted.
    void append_taking(std::string& out) const;
    // Giving it back: the modes in effect of one group undone, in the
    // reverse order.
    void append_giving_back(ModeGroup group, std::string& out) const;
    // The bytes of every set and reset together: a bound for either of the
    // above.
    std::size_t total_length() const;

  private:
    static std::size_t index(TerminalMode mode) { return static_cast<std::size_t>(mode); }
    std::string sequence(const ModeSequence& sequence) const;

    TerminalCapabilities capabilities_;
    std::array<std::string, capability_count> without_parameters_;
    std::array<std::string, terminal_mode_count> set_;
    std::array<std::string, terminal_mode_count> reset_;
    std::array<bool, terminal_mode_count> in_effect_{};
    CursorShapeSequences cursor_shapes_;
};

}  // namespace calcola
