#include "console/editor_keys.hpp"

#include <array>

namespace calcola {
namespace {

using enum EditorAction;
using enum InsertEffect;

struct KeyRow {
    std::uint8_t code;
    EditorBinding binding;
};

// Control characters with an action of their own; every other character,
// 32 to 255 and the control characters 1, 4, 15, 16, 17, 19, 22 to 26, is entered.
constexpr KeyRow character_rows[] = {
    {13, {finish, off}},             // Enter, Ctrl+M
    {8, {backspace, kept}},          // Backspace, Ctrl+H
    {9, {tab, kept}},                // Tab, Ctrl+I
    {27, {clear_entry, off}},        // Esc
    {21, {clear_entry, off}},        // Ctrl+U
    {5, {delete_to_end, off}},       // Ctrl+E
    {29, {move_left, off}},          // Ctrl+]
    {28, {move_right, off}},         // Ctrl+backslash
    {11, {move_home, off}},          // Ctrl+K
    {14, {move_end, off}},           // Ctrl+N
    {2, {word_left, off}},           // Ctrl+B
    {6, {word_right, off}},          // Ctrl+F
    {18, {toggle_insert, toggled}},  // Ctrl+R
    {20, {toggle_legend, kept}},     // Ctrl+T
    {10, {nothing, off}},            // Ctrl+J, line feed
    {3, {break_key, kept}},          // Ctrl+C
    {7, {bell, kept}},
    {12, {bell, kept}},
    {30, {bell, kept}},
    {31, {bell, kept}},
};

// Extended keys with an action; every other extended key rings the bell.
constexpr KeyRow extended_rows[] = {
    {key_code::del, {delete_at_cursor, kept}},
    {key_code::ctrl_end, {delete_to_end, off}},
    {key_code::left, {move_left, off}},
    {key_code::right, {move_right, off}},
    {key_code::home, {move_home, off}},
    {key_code::end, {move_end, off}},
    {key_code::ctrl_left, {word_left, off}},
    {key_code::ctrl_right, {word_right, off}},
    {key_code::insert, {toggle_insert, toggled}},
    {key_code::f11, {nothing, kept}},
    {key_code::f12, {nothing, kept}},
};
constexpr std::uint8_t f10 = key_code::f1 + 9;

using BindingTable = std::array<EditorBinding, 256>;

constexpr BindingTable make_character_table() {
    BindingTable table{};
    table.fill({enter_character, kept});
    for (const KeyRow& row : character_rows) table[row.code] = row.binding;
    return table;
}

constexpr BindingTable make_extended_table() {
    BindingTable table{};
    table.fill({bell, kept});
    for (std::uint8_t code = key_code::f1; code <= f10; ++code) table[code] = {nothing, kept};
    for (const KeyRow& row : extended_rows) table[row.code] = row.binding;
    return table;
}

constexpr BindingTable character_table = make_character_table();
constexpr BindingTable extended_table = make_extended_table();

}  // namespace

EditorBinding editor_binding(const KeyEvent& key) {
    switch (key.kind) {
        case KeyKind::character: return character_table[key.code];
        case KeyKind::extended: return extended_table[key.code];
        case KeyKind::ctrl_break: return {break_key, kept};
    }
    return {bell, kept};
}

}  // namespace calcola
