#include "web/browser_keys.hpp"

#include <array>
#include <cstdint>

#include "terminal/cp437.hpp"

namespace calcola {
namespace {

namespace kc = key_code;
namespace mod = key_modifier;

// What one key gives alone and with each single modifier; a key with two
// or more of Shift, Ctrl and Alt gives nothing, as at a terminal.
struct Slot {
    bool has = false;
    KeyEvent key{};
};
constexpr Slot none{};
constexpr Slot ext(int code) { return {true, KeyEvent::extended(static_cast<std::uint8_t>(code))}; }
constexpr Slot chr(int byte) { return {true, KeyEvent::character(static_cast<std::uint8_t>(byte))}; }
constexpr Slot brk{true, KeyEvent::ctrl_break()};

struct NamedKey {
    std::string_view name;  // KeyboardEvent.key
    Slot plain;
    Slot shift;
    Slot ctrl;
    Slot alt;
};

// The keys that KeyboardEvent names rather than giving their character.
// Shift with a cursor or editing key, and any of them with Alt, give
// nothing; Up, Down, Ins and Del give nothing with any modifier. Ctrl+Enter
// is the line feed; Backspace is 8 with Shift or Ctrl too.
// clang-format off
constexpr NamedKey named_keys[] = {
    //  name          alone                 with Shift              with Ctrl                    with Alt
    {"Enter",       chr('\r'),            chr('\r'),              chr('\n'),                   none},
    {"Backspace",   chr('\b'),            chr('\b'),              chr('\b'),                   none},
    {"Tab",         chr('\t'),            ext(kc::shift_tab),     none,                        none},
    {"Escape",      chr(27),              chr(27),                none,                        none},
    {"F1",          ext(kc::f1),          ext(kc::shift_f1),      ext(kc::ctrl_f1),            ext(kc::alt_f1)},
    {"F2",          ext(kc::f1 + 1),      ext(kc::shift_f1 + 1),  ext(kc::ctrl_f1 + 1),        ext(kc::alt_f1 + 1)},
    {"F3",          ext(kc::f1 + 2),      ext(kc::shift_f1 + 2),  ext(kc::ctrl_f1 + 2),        ext(kc::alt_f1 + 2)},
    {"F4",          ext(kc::f1 + 3),      ext(kc::shift_f1 + 3),  ext(kc::ctrl_f1 + 3),        ext(kc::alt_f1 + 3)},
    {"F5",          ext(kc::f1 + 4),      ext(kc::shift_f1 + 4),  ext(kc::ctrl_f1 + 4),        ext(kc::alt_f1 + 4)},
    {"F6",          ext(kc::f1 + 5),      ext(kc::shift_f1 + 5),  ext(kc::ctrl_f1 + 5),        ext(kc::alt_f1 + 5)},
    {"F7",          ext(kc::f1 + 6),      ext(kc::shift_f1 + 6),  ext(kc::ctrl_f1 + 6),        ext(kc::alt_f1 + 6)},
    {"F8",          ext(kc::f1 + 7),      ext(kc::shift_f1 + 7),  ext(kc::ctrl_f1 + 7),        ext(kc::alt_f1 + 7)},
    {"F9",          ext(kc::f1 + 8),      ext(kc::shift_f1 + 8),  ext(kc::ctrl_f1 + 8),        ext(kc::alt_f1 + 8)},
    {"F10",         ext(kc::f1 + 9),      ext(kc::shift_f1 + 9),  ext(kc::ctrl_f1 + 9),        ext(kc::alt_f1 + 9)},
    {"F11",         ext(kc::f11),         ext(kc::shift_f11),     ext(kc::ctrl_f11),           ext(kc::alt_f11)},
    {"F12",         ext(kc::f12),         ext(kc::shift_f12),     ext(kc::ctrl_f12),           ext(kc::alt_f12)},
    {"Home",        ext(kc::home),        none,                   ext(kc::ctrl_home),          none},
    {"ArrowUp",     ext(kc::up),          none,                   none,                        none},
    {"PageUp",      ext(kc::page_up),     none,                   ext(kc::ctrl_page_up),       none},
    {"ArrowLeft",   ext(kc::left),        none,                   ext(kc::ctrl_left),          none},
    {"ArrowRight",  ext(kc::right),       none,                   ext(kc::ctrl_right),         none},
    {"End",         ext(kc::end),         none,                   ext(kc::ctrl_end),           none},
    {"ArrowDown",   ext(kc::down),        none,                   none,                        none},
    {"PageDown",    ext(kc::page_down),   none,                   ext(kc::ctrl_page_down),     none},
    {"Insert",      ext(kc::insert),      none,                   none,                        none},
    {"Delete",      ext(kc::del),         none,                   none,                        none},
    {"PrintScreen", none,                 none,                   ext(kc::ctrl_print_screen),  none},
    {"Pause",       none,                 none,                   brk,                         none},
    {"Cancel",      brk,                  none,                   brk,                         none},
};
// clang-format on

// Ctrl with a character key: the letters are 1 to 26; these the rest.
struct ControlCharacter {
    char key;
    Slot event;
};
// clang-format off
constexpr ControlCharacter control_characters[] = {
    {'@', ext(kc::ctrl_2)}, {'2', ext(kc::ctrl_2)},
    {'[', chr(27)}, {'\\', chr(28)}, {']', chr(29)},
    {'^', chr(30)}, {'6', chr(30)},
    {'_', chr(31)}, {'-', chr(31)},
};
// clang-format on

// Alt with a letter or a digit gives the key number of its key: the rows of
// the keyboard left to right, then the digits with minus and equals.
struct AltRow {
    std::string_view keys;
    int first_code;
};
constexpr AltRow alt_rows[] = {
    {"QWERTYUIOP", kc::alt_q},
    {"ASDFGHJKL", kc::alt_a},
    {"ZXCVBNM", kc::alt_z},
    {"1234567890-=", kc::alt_1},
};

// The places of the keys, for a layout whose letters are not Latin: the
// code names the key of the US layout that stands there.
struct PlacedKey {
    std::string_view code;
    char key;
};
// clang-format off
constexpr PlacedKey punctuation_places[] = {
    {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
};
// clang-format on

unsigned count_of(unsigned modifiers) {
    return ((modifiers & mod::shift) != 0) + ((modifiers & mod::ctrl) != 0) + ((modifiers & mod::alt) != 0);
}

std::optional<KeyEvent> event_of(Slot slot) {
    if (!slot.has) return std::nullopt;
    return slot.key;
}

std::optional<KeyEvent> named_key_event(const NamedKey& key, unsigned modifiers) {
    if (count_of(modifiers) > 1) return std::nullopt;
    if (modifiers & mod::shift) return event_of(key.shift);
    if (modifiers & mod::ctrl) return event_of(key.ctrl);
    if (modifiers & mod::alt) return event_of(key.alt);
    return event_of(key.plain);
}

// The one code point that `text` encodes in UTF-8, if it is exactly one.
std::optional<char32_t> single_code_point(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() != length) return std::nullopt;
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return code_point;
}

char upper_ascii(char32_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The US-layout key at the key's place: "KeyQ" is Q, "Digit1" is 1.
std::optional<char> key_at_place(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key")) return code[3];
    if (code.size() == 6 && code.starts_with("Digit")) return code[5];
    for (const PlacedKey& place : punctuation_places) {
        if (place.code == code) return place.key;
    }
    return std::nullopt;
}

// The key that Ctrl or Alt is held with: the character itself when it is
// plain ASCII, else the key of the US layout at its place.
std::optional<char> combined_key(char32_t character, std::string_view code) {
    if (character > ' ' && character < 0x7F) return upper_ascii(character);
    return key_at_place(code);
}

std::optional<KeyEvent> ctrl_character_event(char key) {
    if (key >= 'A' && key <= 'Z') return KeyEvent::character(static_cast<std::uint8_t>(key - 'A' + 1));
    for (const ControlCharacter& control : control_characters) {
        if (control.key == key) return event_of(control.event);
    }
    return std::nullopt;
}

std::optional<KeyEvent> alt_character_event(char key) {
    for (const AltRow& row : alt_rows) {
        const std::size_t place = row.keys.find(key);
        if (place != std::string_view::npos)
            return KeyEvent::extended(static_cast<std::uint8_t>(row.first_code + static_cast<int>(place)));
    }
    return std::nullopt;
}

std::optional<KeyEvent> character_key_event(char32_t character, std::string_view code, unsigned modifiers) {
    const bool ctrl = (modifiers & mod::ctrl) != 0;
    const bool alt = (modifiers & mod::alt) != 0;
    if (!ctrl && !alt) {
        const std::optional<std::uint8_t> byte = cp437_byte_for(character);
        return byte ? KeyEvent::character(*byte) : KeyEvent::foreign_character();
    }
    if (ctrl && alt) return std::nullopt;
    const std::optional<char> key = combined_key(character, code);
    if (!key) return std::nullopt;
    return ctrl ? ctrl_character_event(*key) : alt_character_event(*key);
}

}  // namespace

std::optional<KeyEvent> key_event_for(const BrowserKey& press) {
    unsigned modifiers = press.modifiers;
    if (modifiers & mod::meta) return std::nullopt;
    // AltGr is reported with Ctrl and Alt on some systems: it only chooses
    // the character.
    if (modifiers & mod::alt_graph) modifiers &= ~(mod::ctrl | mod::alt | mod::alt_graph);
    for (const NamedKey& key : named_keys) {
        if (key.name == press.key) return named_key_event(key, modifiers);
    }
    const std::optional<char32_t> character = single_code_point(press.key);
    if (!character) return std::nullopt;  // a modifier alone, a dead key, a key without an event
    return character_key_event(*character, press.code, modifiers);
}

}  // namespace calcola
