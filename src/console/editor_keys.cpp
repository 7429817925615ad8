/*
 * Finds the binding of a key event by indexing one of two 256-entry tables, which the compiler
 * builds from a default and short lists of exceptions. Character and extended codes have a table
 * each, so one code can lead to different bindings. A binding carries either an operation to run
 * on the buffer or a role that the line editor acts on itself.
 */
#include "console/editor_keys.hpp"

#include <array>

namespace calcola {
namespace {

using enum InsertEffect;

// One exception to a table's default. If a code were listed twice, the later row would win.
struct KeyRow {
    std::uint8_t code;
    EditorBinding binding;
};

// The operation is null here and in the next two bindings, so the role must be looked at before
// calling through the pointer.
constexpr EditorBinding entered{nullptr, kept, KeyRole::character};
constexpr EditorBinding enter_key{nullptr, off, KeyRole::enter};
constexpr EditorBinding break_key{nullptr, kept, KeyRole::break_key};
constexpr EditorBinding bell{ring_bell, kept};
constexpr EditorBinding no_action{leave_unchanged, kept};

// Control characters with an action of their own; every other character,
// 32 to 255 and the control characters 1, 4, 15, 16, 17, 19, 22 to 26, is entered.
constexpr KeyRow character_rows[] = {
    {13, enter_key},                    // Enter, Ctrl+M
    {8, {delete_before_cursor, kept}},  // Backspace, Ctrl+H
    {9, {enter_tab, kept}},             // Tab, Ctrl+I
    {27, {clear_entry, off}},           // Esc
    {21, {clear_entry, off}},           // Ctrl+U
    {5, {delete_to_end, off}},          // Ctrl+E
    {29, {move_left, off}},             // Ctrl+]
    {28, {move_right, off}},            // Ctrl+backslash
    {11, {move_home, off}},             // Ctrl+K
    {14, {move_end, off}},              // Ctrl+N
    {2, {move_word_left, off}},         // Ctrl+B
    {6, {move_word_right, off}},        // Ctrl+F
    {18, {toggle_insert, kept}},        // Ctrl+R
    {20, {toggle_legend, kept}},        // Ctrl+T
    {10, {leave_unchanged, off}},       // Ctrl+J, line feed
    {3, break_key},                     // Ctrl+C
    {7, bell},
    {12, bell},
    {30, bell},
    {31, bell},
};

// Extended keys with an action; every other extended key rings the bell.
constexpr KeyRow extended_rows[] = {
    {key_code::del, {delete_at_cursor, kept}},
    {key_code::ctrl_end, {delete_to_end, off}},
    {key_code::left, {move_left, off}},
    {key_code::right, {move_right, off}},
    {key_code::home, {move_home, off}},
    {key_code::end, {move_end, off}},
    {key_code::ctrl_left, {move_word_left, off}},
    {key_code::ctrl_right, {move_word_right, off}},
    {key_code::insert, {toggle_insert, kept}},
    {key_code::f11, no_action},
    {key_code::f12, no_action},
};
// Relies on F1 to F10 having consecutive codes.
constexpr std::uint8_t f10 = key_code::f1 + 9;

using BindingTable = std::array<EditorBinding, 256>;

// The fill has to come first, since the rows overwrite the default. Code 0 has no row and so stays
// bound as an entered character.
constexpr BindingTable make_character_table() {
    BindingTable table{};
    table.fill(entered);
    for (const KeyRow& row : character_rows) table[row.code] = row.binding;
    return table;
}

// Each step overrides the one before: the bell everywhere, then no action for F1 to F10, then the
// rows. Filling later would wipe out the exceptions.
constexpr BindingTable make_extended_table() {
    BindingTable table{};
    table.fill(bell);
    for (std::uint8_t code = key_code::f1; code <= f10; ++code) table[code] = no_action;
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
        // Needs no table lookup: the key's code is ignored, and the binding is the one Ctrl+C has.
        case KeyKind::ctrl_break: return break_key;
    }
    // A kind that matches no case rings the bell, so every path returns a usable binding.
    return bell;
}

}  // namespace calcola
