// The byte sequences that terminals send for the keys the run time knows.
//
// How Ctrl+Break reaches the program. The host keeps the terminal in raw mode
// with signal characters off, so Ctrl+C arrives as the character 3 (and
// Ctrl+\, Ctrl+Z as 28 and 26) like any other typed character. Ctrl+Break is
// SIGINT sent from outside the terminal (kill -INT with the program's process
// id): the host's handler only sets a flag, and the keyboard layer turns that
// flag into one Ctrl+Break event, placed after the keys already typed. With
// BRKINT left set in the terminal settings, a break condition on the line (the
// Break key of a serial terminal, or an emulator's "send break") raises the
// same SIGINT and takes the same path. Terminals in their usual settings do
// not report the Pause/Break key as a byte sequence (they ignore it or act on
// it themselves), so no table below holds a Ctrl+Break entry; a sequence that
// some terminal sends for that key belongs in these tables as Ctrl+Break.
//
// The escape timeout. A terminal writes the bytes of one key in one go, so
// they reach the program together, locally and almost always over a network
// link too. The caller should read every byte that is waiting before it
// decodes, start its timer when a decode answers "partial", restart it with
// every byte that arrives, and decode once more with the timer expired when it
// runs out. 50 ms is the recommended timeout: it covers a sequence split on a
// slow link, and a lone Esc still acts at once to the eye. Keys typed ahead
// while the program computes arrive together, so Esc typed before a letter is
// then read as Alt with that letter: the bytes are the same.
//
// Keys that cannot be told apart, or that no terminal sends:
// - Ctrl+PrtSc: Print Screen is taken by the desktop or the console itself;
//   no terminal sends bytes for it.
// - rxvt numbers Shift+F1 and Shift+F2 as F11 and F12, and Ctrl+Shift+F1,
//   Ctrl+Shift+F2 as Ctrl+F11, Ctrl+F12: those bytes stand for F11, F12 and
//   Ctrl+F11, Ctrl+F12. Its Shift+F11 and Shift+F12 have forms of their own.
// - The Linux console sends the same bytes for Ctrl+F1..F12 as for F1..F12,
//   switches consoles on Alt+F1..F12, and numbers Shift+F1, Shift+F2 as F11,
//   F12; Shift+F11, Shift+F12 and the Ctrl and Alt cursor keys send the plain
//   forms there.
// - xterm sends the bytes of Shift+F5 and Shift+F6 below for its Help and
//   Menu keys (the VT220 numbering), so those keys act as Shift+F5, Shift+F6.
// - Alt pressed with a key of the editing block or the cursor keys gives no
//   event anywhere; those sequences are dropped like any unknown one.

#include "terminal/key_sequences.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace calcola {
namespace {

namespace kc = key_code;

constexpr KeyEvent ext(std::uint8_t code) { return KeyEvent::extended(code); }
constexpr KeyEvent chr(char byte) { return KeyEvent::character(static_cast<std::uint8_t>(byte)); }

struct Entry {
    std::string_view bytes;
    KeyEvent key;
};

// xterm and the terminals that follow it, keys without modifiers. The cursor
// keys, Home and End come in the normal (CSI) and application (SS3) forms.
// clang-format off
constexpr Entry xterm_keys[] = {
    {"\033OP", ext(kc::f1)},        {"\033OQ", ext(kc::f1 + 1)},    // F1, F2
    {"\033OR", ext(kc::f1 + 2)},    {"\033OS", ext(kc::f1 + 3)},    // F3, F4
    {"\033[15~", ext(kc::f1 + 4)},  {"\033[17~", ext(kc::f1 + 5)},  // F5, F6
    {"\033[18~", ext(kc::f1 + 6)},  {"\033[19~", ext(kc::f1 + 7)},  // F7, F8
    {"\033[20~", ext(kc::f1 + 8)},  {"\033[21~", ext(kc::f1 + 9)},  // F9, F10
    {"\033[23~", ext(kc::f11)},     {"\033[24~", ext(kc::f12)},
    {"\033[H", ext(kc::home)},      {"\033OH", ext(kc::home)},
    {"\033[A", ext(kc::up)},        {"\033OA", ext(kc::up)},
    {"\033[5~", ext(kc::page_up)},
    {"\033[D", ext(kc::left)},      {"\033OD", ext(kc::left)},
    {"\033[C", ext(kc::right)},     {"\033OC", ext(kc::right)},
    {"\033[F", ext(kc::end)},       {"\033OF", ext(kc::end)},
    {"\033[B", ext(kc::down)},      {"\033OB", ext(kc::down)},
    {"\033[6~", ext(kc::page_down)},
    {"\033[2~", ext(kc::insert)},   {"\033[3~", ext(kc::del)},
    {"\033[Z", ext(kc::shift_tab)},
};
// clang-format on

// The VT220 editing keypad, as the PC keys sit on it: Find is Home, Select
// is End. Its function keys F6 and up are those of xterm.
// clang-format off
constexpr Entry vt220_keys[] = {
    {"\033[1~", ext(kc::home)},
    {"\033[4~", ext(kc::end)},
};
// clang-format on

// rxvt and the Linux console number Shift+F1..F10 as F11..F20, which the
// VT220 sends as below; Shift+F1 and Shift+F2 thus fall on F11 and F12.
// clang-format off
constexpr Entry shifted_function_keys[] = {
    {"\033[25~", ext(kc::shift_f1 + 2)},  {"\033[26~", ext(kc::shift_f1 + 3)},  // Shift+F3, F4
    {"\033[28~", ext(kc::shift_f1 + 4)},  {"\033[29~", ext(kc::shift_f1 + 5)},  // Shift+F5, F6
    {"\033[31~", ext(kc::shift_f1 + 6)},  {"\033[32~", ext(kc::shift_f1 + 7)},  // Shift+F7, F8
    {"\033[33~", ext(kc::shift_f1 + 8)},  {"\033[34~", ext(kc::shift_f1 + 9)},  // Shift+F9, F10
};
// clang-format on

// rxvt: its own F1 to F4, Home and End, and Shift+F11, Shift+F12 ended by $;
// Ctrl ends the key's own sequence with ^.
// clang-format off
constexpr Entry rxvt_keys[] = {
    {"\033[11~", ext(kc::f1)},            {"\033[12~", ext(kc::f1 + 1)},
    {"\033[13~", ext(kc::f1 + 2)},        {"\033[14~", ext(kc::f1 + 3)},
    {"\033[23$", ext(kc::shift_f11)},     {"\033[24$", ext(kc::shift_f12)},
    {"\033[11^", ext(kc::ctrl_f1)},       {"\033[12^", ext(kc::ctrl_f1 + 1)},
    {"\033[13^", ext(kc::ctrl_f1 + 2)},   {"\033[14^", ext(kc::ctrl_f1 + 3)},
    {"\033[15^", ext(kc::ctrl_f1 + 4)},   {"\033[17^", ext(kc::ctrl_f1 + 5)},
    {"\033[18^", ext(kc::ctrl_f1 + 6)},   {"\033[19^", ext(kc::ctrl_f1 + 7)},
    {"\033[20^", ext(kc::ctrl_f1 + 8)},   {"\033[21^", ext(kc::ctrl_f1 + 9)},
    {"\033[23^", ext(kc::ctrl_f11)},      {"\033[24^", ext(kc::ctrl_f12)},
    {"\033[7~", ext(kc::home)},           {"\033[8~", ext(kc::end)},
    {"\033Od", ext(kc::ctrl_left)},       {"\033Oc", ext(kc::ctrl_right)},
    {"\033[8^", ext(kc::ctrl_end)},       {"\033[6^", ext(kc::ctrl_page_down)},
    {"\033[7^", ext(kc::ctrl_home)},      {"\033[5^", ext(kc::ctrl_page_up)},
};
// clang-format on

// The Linux console: F1 to F5 of its own, Shift+Tab as Esc and Tab; Home
// and End are the VT220 forms.
// clang-format off
constexpr Entry linux_console_keys[] = {
    {"\033[[A", ext(kc::f1)},      {"\033[[B", ext(kc::f1 + 1)},
    {"\033[[C", ext(kc::f1 + 2)},  {"\033[[D", ext(kc::f1 + 3)},
    {"\033[[E", ext(kc::f1 + 4)},
    {"\033\t", ext(kc::shift_tab)},
};
// clang-format on

// The numeric keypad in application mode gives the characters on its keys;
// its Enter is Enter.
// clang-format off
constexpr Entry keypad_keys[] = {
    {"\033OM", chr('\r')},
    {"\033Oj", chr('*')}, {"\033Ok", chr('+')}, {"\033Ol", chr(',')}, {"\033Om", chr('-')},
    {"\033On", chr('.')}, {"\033Oo", chr('/')}, {"\033OX", chr('=')},
    {"\033Op", chr('0')}, {"\033Oq", chr('1')}, {"\033Or", chr('2')}, {"\033Os", chr('3')},
    {"\033Ot", chr('4')}, {"\033Ou", chr('5')}, {"\033Ov", chr('6')}, {"\033Ow", chr('7')},
    {"\033Ox", chr('8')}, {"\033Oy", chr('9')},
};
// clang-format on

constexpr std::uint8_t no_event = 0;

// xterm sends a modified key as `before`, the modifier parameter, `after`
// (older versions sent F1..F4 with the parameter after SS3). The codes are
// those of the key with Shift, with Ctrl and with Alt alone. Up, Down, Ins and
// Del have no event with any modifier, so they have no row.
struct ModifiedKey {
    std::string_view before;
    std::string_view after;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

// clang-format off
constexpr ModifiedKey xterm_modified_keys[] = {
    //  before       after  with Shift         with Ctrl             with Alt
    {"\033[1;",  "P", kc::shift_f1,      kc::ctrl_f1,          kc::alt_f1},       // F1
    {"\033[1;",  "Q", kc::shift_f1 + 1,  kc::ctrl_f1 + 1,      kc::alt_f1 + 1},   // F2
    {"\033[1;",  "R", kc::shift_f1 + 2,  kc::ctrl_f1 + 2,      kc::alt_f1 + 2},   // F3
    {"\033[1;",  "S", kc::shift_f1 + 3,  kc::ctrl_f1 + 3,      kc::alt_f1 + 3},   // F4
    {"\033O",    "P", kc::shift_f1,      kc::ctrl_f1,          kc::alt_f1},       // F1, older form
    {"\033O",    "Q", kc::shift_f1 + 1,  kc::ctrl_f1 + 1,      kc::alt_f1 + 1},   // F2, older form
    {"\033O",    "R", kc::shift_f1 + 2,  kc::ctrl_f1 + 2,      kc::alt_f1 + 2},   // F3, older form
    {"\033O",    "S", kc::shift_f1 + 3,  kc::ctrl_f1 + 3,      kc::alt_f1 + 3},   // F4, older form
    {"\033[15;", "~", kc::shift_f1 + 4,  kc::ctrl_f1 + 4,      kc::alt_f1 + 4},   // F5
    {"\033[17;", "~", kc::shift_f1 + 5,  kc::ctrl_f1 + 5,      kc::alt_f1 + 5},   // F6
    {"\033[18;", "~", kc::shift_f1 + 6,  kc::ctrl_f1 + 6,      kc::alt_f1 + 6},   // F7
    {"\033[19;", "~", kc::shift_f1 + 7,  kc::ctrl_f1 + 7,      kc::alt_f1 + 7},   // F8
    {"\033[20;", "~", kc::shift_f1 + 8,  kc::ctrl_f1 + 8,      kc::alt_f1 + 8},   // F9
    {"\033[21;", "~", kc::shift_f1 + 9,  kc::ctrl_f1 + 9,      kc::alt_f1 + 9},   // F10
    {"\033[23;", "~", kc::shift_f11,     kc::ctrl_f11,         kc::alt_f11},      // F11
    {"\033[24;", "~", kc::shift_f12,     kc::ctrl_f12,         kc::alt_f12},      // F12
    {"\033[1;",  "D", no_event,          kc::ctrl_left,        no_event},         // Left
    {"\033[1;",  "C", no_event,          kc::ctrl_right,       no_event},         // Right
    {"\033[1;",  "F", no_event,          kc::ctrl_end,         no_event},         // End
    {"\033[4;",  "~", no_event,          kc::ctrl_end,         no_event},         // End, VT220 form
    {"\033[6;",  "~", no_event,          kc::ctrl_page_down,   no_event},         // PgDn
    {"\033[1;",  "H", no_event,          kc::ctrl_home,        no_event},         // Home
    {"\033[1;",  "~", no_event,          kc::ctrl_home,        no_event},         // Home, VT220 form
    {"\033[5;",  "~", no_event,          kc::ctrl_page_up,     no_event},         // PgUp
};
// clang-format on

// The modifier parameter is 1 plus a mask: Shift 1, Alt 2, Ctrl 4, Meta 8.
// Only a single Shift, Ctrl or Alt has events; every other value has none.
constexpr int highest_modifier_parameter = 16;

struct SingleModifier {
    int mask;
    std::uint8_t ModifiedKey::*code;
};
// clang-format off
constexpr SingleModifier single_modifiers[] = {
    {1, &ModifiedKey::shift},
    {2, &ModifiedKey::alt},
    {4, &ModifiedKey::ctrl},
};
// clang-format on

std::uint8_t code_with_modifier(const ModifiedKey& key, int parameter) {
    for (const SingleModifier& modifier : single_modifiers) {
        if (parameter - 1 == modifier.mask) return key.*modifier.code;
    }
    return no_event;
}

void add_entries(std::vector<KeySequence>& sequences, std::span<const Entry> entries) {
    for (const Entry& entry : entries) sequences.push_back({std::string(entry.bytes), entry.key});
}

void add_modified_keys(std::vector<KeySequence>& sequences) {
    for (const ModifiedKey& key : xterm_modified_keys) {
        for (int parameter = 2; parameter <= highest_modifier_parameter; ++parameter) {
            const std::uint8_t code = code_with_modifier(key, parameter);
            if (code == no_event) continue;
            std::string bytes(key.before);
            bytes += std::to_string(parameter);
            bytes += key.after;
            sequences.push_back({std::move(bytes), ext(code)});
        }
    }
}

// Alt with a letter gives the key number of the letter's key; the keyboard
// rows left to right, then the row of digits with minus and equals.
struct AltRow {
    std::string_view keys;
    std::uint8_t first_code;
};
// clang-format off
constexpr AltRow alt_rows[] = {
    {"QWERTYUIOP", kc::alt_q},    // 16 .. 25
    {"ASDFGHJKL", kc::alt_a},     // 30 .. 38
    {"ZXCVBNM", kc::alt_z},       // 44 .. 50
    {"1234567890-=", kc::alt_1},  // 120 .. 131
};
// clang-format on

// Alt with a function key: F1..F10 give 104..113, F11 and F12 give 139, 140.
struct AltFunctionKeys {
    std::uint8_t first_key;
    std::uint8_t count;
    std::uint8_t first_code;
};
// clang-format off
constexpr AltFunctionKeys alt_function_keys[] = {
    {kc::f1, 10, kc::alt_f1},
    {kc::f11, 2, kc::alt_f11},
};
// clang-format on

std::optional<KeyEvent> alt_character(std::uint8_t byte) {
    if (byte >= 128) return std::nullopt;
    const char upper = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte);
    for (const AltRow& row : alt_rows) {
        const std::size_t place = row.keys.find(upper);
        if (place != std::string_view::npos) return ext(static_cast<std::uint8_t>(row.first_code + place));
    }
    return std::nullopt;
}

std::optional<KeyEvent> alt_extended(std::uint8_t code) {
    for (const AltFunctionKeys& keys : alt_function_keys) {
        if (code >= keys.first_key && code < keys.first_key + keys.count) {
            return ext(static_cast<std::uint8_t>(keys.first_code + (code - keys.first_key)));
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<KeySequence> builtin_key_sequences() {
    std::vector<KeySequence> sequences;
    add_entries(sequences, xterm_keys);
    add_entries(sequences, vt220_keys);
    add_entries(sequences, shifted_function_keys);
    add_entries(sequences, rxvt_keys);
    add_entries(sequences, linux_console_keys);
    add_entries(sequences, keypad_keys);
    add_modified_keys(sequences);
    return sequences;
}

std::optional<KeyEvent> alt_key_for(KeyEvent key) {
    switch (key.kind) {
        case KeyKind::character: return alt_character(key.code);
        case KeyKind::extended: return alt_extended(key.code);
        case KeyKind::ctrl_break: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace calcola
