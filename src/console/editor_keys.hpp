#pragma once

#include <cstdint>

#include "console/key_event.hpp"

namespace calcola {

enum class EditorAction : std::uint8_t {
    enter_character,
    finish,  // Enter
    backspace,
    delete_at_cursor,
    tab,
    clear_entry,
    delete_to_end,
    move_left,
    move_right,
    move_home,
    move_end,
    word_left,
    word_right,
    toggle_insert,
    toggle_legend,
    nothing,
    break_key,
    bell,
};

enum class InsertEffect : std::uint8_t { kept, off, toggled };

struct EditorBinding {
    EditorAction action;
    InsertEffect insert;
};

// What the line editor does with a key event: every character 1 to 255,
// every extended key and Ctrl+Break has its binding.
EditorBinding editor_binding(const KeyEvent& key);

}  // namespace calcola
