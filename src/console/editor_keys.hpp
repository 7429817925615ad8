#pragma once

#include <cstdint>

#include "console/edit_buffer.hpp"
#include "console/key_event.hpp"

namespace calcola {

// The keys that the line editor handles itself; every other key is one
// editing operation on the buffer.
enum class KeyRole : std::uint8_t {
    operation,
    character,  // entered, gathered with the characters typed together
    enter,      // the entry is done
    break_key,  // the program ends
};

// Whether a key switches insert mode off before it acts; Ins and Ctrl+R
// keep it, for their operation to toggle.
enum class InsertEffect : std::uint8_t { kept, off };

struct EditorBinding {
    EditOperation operation = nullptr;  // the operation of KeyRole::operation; null for the others
    InsertEffect insert = InsertEffect::kept;
    KeyRole role = KeyRole::operation;

    friend constexpr bool operator==(const EditorBinding&, const EditorBinding&) = default;
};

// What the line editor does with a key event: every character 1 to 255,
// every extended key and Ctrl+Break has its binding.
EditorBinding editor_binding(const KeyEvent& key);

}  // namespace calcola
