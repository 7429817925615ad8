#include "terminal/terminal_modes.hpp"

#include <iterator>

namespace calcola {

CursorShapeSequences cursor_shape_sequences(std::string_view terminal_name) {
    // The Linux console sizes its cursor in eighths of the cell: 2 is the
    // underline, 4 the lower half. Other terminals take DECSCUSR, which has
    // a blinking underline (3) and a blinking block (1), 0 their own default.
    if (terminal_name == "linux" || terminal_name.starts_with("linux-")) {
        return {"\x1b[?2c", "\x1b[?4c", "\x1b[?0c"};
    }
    return {"\x1b[3 q", "\x1b[1 q", "\x1b[0 q"};
}

TerminalModes::TerminalModes(std::string_view terminal_name, bool keyboard_on_terminal)
    : cursor_shapes_(cursor_shape_sequences(terminal_name)), keyboard_on_terminal_(keyboard_on_terminal) {
    for (const TerminalModeRow& row : terminal_mode_rows) {
        set_[index(row.mode)] = row.set;
        reset_[index(row.mode)] = row.reset;
    }
    reset_[index(TerminalMode::cursor_shape)] = cursor_shapes_.default_shape;
}

std::string TerminalModes::taking() const {
    std::string bytes;
    for (const TerminalModeRow& row : terminal_mode_rows) {
        if (in_effect(row)) bytes += set(row.mode);
    }
    return bytes;
}

std::string TerminalModes::giving_back(ModeGroup group) const {
    std::string bytes;
    for (auto row = std::rbegin(terminal_mode_rows); row != std::rend(terminal_mode_rows); ++row) {
        if (row->group == group && in_effect(*row)) bytes += reset(row->mode);
    }
    return bytes;
}

}  // namespace calcola
