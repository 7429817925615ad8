/*
 * Turns a terminal's capabilities into ready byte strings once, at construction, so that taking
 * the terminal and giving it back merely append them. The constructor also decides for each mode
 * whether it is in effect. Taking walks the table forwards, giving back walks it backwards for one
 * group at a time, and both skip modes not in effect.
 */
#include "terminal/terminal_modes.hpp"

#include <iterator>
#include <utility>

#include "terminal/capability_expansion.hpp"

namespace calcola {
namespace {

// DECSCUSR's numbers for the two shapes: the blinking underline and the
// blinking block.
constexpr int underline_style = 3;
constexpr int block_style = 1;

bool is_linux_console(std::string_view name) { return name == "linux" || name.starts_with("linux-"); }

}  // namespace

CursorShapeSequences cursor_shape_sequences(const TerminalCapabilities& capabilities) {
    // The Linux console sizes its cursor in eighths of the cell: 2 is the
    // underline, 4 the lower half, 0 its default.
    if (is_linux_console(capabilities.name)) return {"\x1b[?2c", "\x1b[?4c", "\x1b[?0c"};
    const std::string& style = capabilities[Capability::cursor_style];
    if (style.empty()) return {};
    CursorShapeSequences shapes;
    append_expanded(shapes.underline, style, {underline_style});
    append_expanded(shapes.block, style, {block_style});
    append_expanded(shapes.default_shape, capabilities[Capability::cursor_style_reset]);
    return shapes;
}

// The shapes are built from the member capabilities_, since the parameter has been moved from by
// then.
TerminalModes::TerminalModes(TerminalCapabilities capabilities, bool keyboard_on_terminal, bool screen_drawn)
    : capabilities_(std::move(capabilities)), cursor_shapes_(cursor_shape_sequences(capabilities_)) {
    // Must come before the rows are read: sequence() takes a row's capability from these strings.
    for (std::size_t i = 0; i < capability_count; ++i)
        append_expanded(without_parameters_[i], capabilities_.sequences[i]);
    for (const TerminalModeRow& row : terminal_mode_rows) {
        const std::size_t i = index(row.mode);
        set_[i] = sequence(row.set);
        reset_[i] = sequence(row.reset);
        // With the keyboard on the terminal but no screen drawn, only alt_sends_escape can be in
        // effect.
        const bool scope_in_effect = row.scope == ModeScope::drawing ? screen_drawn : keyboard_on_terminal;
        in_effect_[i] = capabilities_.addresses_cursor && scope_in_effect;
    }
    // Replaces the Se taken from the table, because the Linux console resets its cursor with a
    // different sequence.
    reset_[index(TerminalMode::cursor_shape)] = cursor_shapes_.default_shape;
}

std::string TerminalModes::sequence(const ModeSequence& sequence) const {
    if (sequence.capability) return this->sequence(*sequence.capability);
    return std::string(sequence.own);
}

void TerminalModes::append_taking(std::string& out) const {
    for (const TerminalModeRow& row : terminal_mode_rows) {
        if (in_effect_[index(row.mode)]) out += set(row.mode);
    }
}

// For the cursor group the reverse order resets the shape before cnorm, so the cursor reappears
// already in its default shape.
void TerminalModes::append_giving_back(ModeGroup group, std::string& out) const {
    for (auto row = std::rbegin(terminal_mode_rows); row != std::rend(terminal_mode_rows); ++row) {
        if (row->group == group && in_effect_[index(row->mode)]) out += reset(row->mode);
    }
}

// Modes not in effect are counted too, so the bound holds whatever the scopes.
std::size_t TerminalModes::total_length() const {
    std::size_t length = 0;
    for (std::size_t i = 0; i < terminal_mode_count; ++i) length += set_[i].size() + reset_[i].size();
    return length;
}

}  // namespace calcola
