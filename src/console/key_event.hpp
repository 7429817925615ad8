#pragma once

#include <cstdint>

namespace calcola {

// One key press as the keyboard layer delivers it: a character of code page
// 437 (1 to 255), an extended key named by its PC key number, or Ctrl+Break.
// A typed character that code page 437 lacks arrives as the extended key
// with no key number: the editor rings the bell for it, any wait for a key
// takes it as a key.
enum class KeyKind : std::uint8_t { character, extended, ctrl_break };

struct KeyEvent {
    KeyKind kind = KeyKind::character;
    std::uint8_t code = 0;

    static constexpr KeyEvent character(std::uint8_t byte) { return {KeyKind::character, byte}; }
    static constexpr KeyEvent extended(std::uint8_t key_code) { return {KeyKind::extended, key_code}; }
    static constexpr KeyEvent ctrl_break() { return {KeyKind::ctrl_break, 0}; }
    static constexpr KeyEvent foreign_character();

    constexpr bool is_character(std::uint8_t byte) const { return kind == KeyKind::character && code == byte; }
    constexpr bool is_extended(std::uint8_t key_code) const { return kind == KeyKind::extended && code == key_code; }

    friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Extended key codes: the key numbers of the PC keyboard.
namespace key_code {
inline constexpr std::uint8_t foreign_character = 0;  // no key of the PC keyboard has it
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t ctrl_2 = 3;
inline constexpr std::uint8_t f1 = 59;        // F1 .. F10 are 59 .. 68
inline constexpr std::uint8_t shift_f1 = 84;  // .. 93
inline constexpr std::uint8_t ctrl_f1 = 94;   // .. 103
inline constexpr std::uint8_t alt_f1 = 104;   // .. 113
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t shift_f11 = 135;
inline constexpr std::uint8_t shift_f12 = 136;
inline constexpr std::uint8_t ctrl_f11 = 137;
inline constexpr std::uint8_t ctrl_f12 = 138;
inline constexpr std::uint8_t alt_f11 = 139;
inline constexpr std::uint8_t alt_f12 = 140;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrl_print_screen = 114;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_page_down = 118;
inline constexpr std::uint8_t ctrl_home = 119;
inline constexpr std::uint8_t alt_q = 16;   // Alt+Q W E R T Y U I O P are 16 .. 25
inline constexpr std::uint8_t alt_a = 30;   // Alt+A S D F G H J K L are 30 .. 38
inline constexpr std::uint8_t alt_z = 44;   // Alt+Z X C V B N M are 44 .. 50
inline constexpr std::uint8_t alt_1 = 120;  // Alt+1 .. Alt+9, Alt+0 are 120 .. 129
inline constexpr std::uint8_t alt_minus = 130;
inline constexpr std::uint8_t alt_equals = 131;
inline constexpr std::uint8_t ctrl_page_up = 132;
}  // namespace key_code

constexpr KeyEvent KeyEvent::foreign_character() { return extended(key_code::foreign_character); }

}  // namespace calcola
