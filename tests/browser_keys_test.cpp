/*
 * Feeds key_event_for tables of key presses, each with the event it must give or with none, and
 * compares the results. The tables go by kind of key: characters, named keys, Ctrl, Alt, and
 * presses that must be ignored. The last test works the other way round: it tries a whole keyboard
 * under four modifier states and compares the extended codes that come out with the full expected
 * set, so a code that is missing and a code too many both fail.
 */
#include "web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace calcola {
namespace {

namespace kc = key_code;
constexpr unsigned shift = key_modifier::shift;
constexpr unsigned ctrl = key_modifier::ctrl;
constexpr unsigned alt = key_modifier::alt;
constexpr unsigned alt_graph = key_modifier::alt_graph;
constexpr unsigned meta = key_modifier::meta;

// One table row: a press as the browser reports it, and what it must become. An empty expected
// means that the press gives no event, which differs from a foreign character, an event of its
// own.
struct Case {
    const char* key;
    const char* code;
    unsigned modifiers;
    std::optional<KeyEvent> expected;
};

// Takes an int so that a row can hold a character literal or a code page byte above 127, such as
// 0xF8, without a cast of its own; the result is already optional, as key_event_for returns it.
constexpr std::optional<KeyEvent> chr(int byte) { return KeyEvent::character(static_cast<std::uint8_t>(byte)); }
constexpr std::optional<KeyEvent> ext(int code) { return KeyEvent::extended(static_cast<std::uint8_t>(code)); }
constexpr std::optional<KeyEvent> no_event = std::nullopt;

// A failed row does not stop the loop, so one run reports every wrong row of a table, each named
// by its key, place and modifiers.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(key_event_for({c.key, c.code, c.modifiers}), c.expected)
            << c.key << " (" << c.code << ") with modifiers " << c.modifiers;
    }
}

// The expected byte follows the character and not the key's place: é comes from Digit2 here. A
// character that the code page lacks still gives an event, the foreign character, where a press
// without meaning gives none. The "@" row depends on the alt_graph bit: Ctrl and Alt held without
// it give no event for a letter.
TEST(BrowserKeys, CharactersAreTheirCodePageBytes) {
    expect_cases({
        {"a", "KeyA", 0, chr('a')},
        {"A", "KeyA", shift, chr('A')},
        {" ", "Space", 0, chr(' ')},
        {"7", "Numpad7", 0, chr('7')},
        {"\u00e9", "Digit2", 0, chr(0x82)},                            // é on an Italian or French keyboard
        {"\u00b0", "Quote", shift, chr(0xF8)},                         // the degree sign
        {"\u03b2", "KeyB", 0, chr(0xE1)},                              // Greek beta, the code page's sharp s
        {"\u20ac", "KeyE", alt_graph, KeyEvent::foreign_character()},  // the euro: not in the code page
        {"@", "KeyQ", ctrl | alt | alt_graph, chr('@')},               // AltGr reported as Ctrl and Alt too
        {"\U0001F600", "", 0, KeyEvent::foreign_character()},
    });
}

// Shift makes no difference to Enter but turns Tab into an extended key. F1 to F10 have
// consecutive codes in each modifier state, starting at 59 alone, 84 with Shift, 94 with Ctrl and
// 104 with Alt; F11 and F12 lie apart, in pairs from 133, so F12 with Shift is 133 + 2 + 1 = 136.
TEST(BrowserKeys, NamedKeysAloneAndWithOneModifier) {
    expect_cases({
        {"Enter", "Enter", 0, chr('\r')},
        {"Enter", "NumpadEnter", shift, chr('\r')},
        {"Enter", "Enter", ctrl, chr('\n')},
        {"Backspace", "Backspace", 0, chr('\b')},
        {"Backspace", "Backspace", ctrl, chr('\b')},
        {"Tab", "Tab", 0, chr('\t')},
        {"Tab", "Tab", shift, ext(kc::shift_tab)},
        {"Escape", "Escape", 0, chr(27)},
        {"F1", "F1", 0, ext(59)},
        {"F10", "F10", 0, ext(68)},
        {"F1", "F1", shift, ext(84)},
        {"F10", "F10", ctrl, ext(103)},
        {"F1", "F1", alt, ext(104)},
        {"F11", "F11", 0, ext(133)},
        {"F12", "F12", shift, ext(136)},
        {"F11", "F11", ctrl, ext(137)},
        {"F12", "F12", alt, ext(140)},
        {"Home", "Home", 0, ext(71)},
        {"ArrowUp", "ArrowUp", 0, ext(72)},
        {"PageUp", "PageUp", 0, ext(73)},
        {"ArrowLeft", "ArrowLeft", 0, ext(75)},
        {"ArrowRight", "ArrowRight", 0, ext(77)},
        {"End", "End", 0, ext(79)},
        {"ArrowDown", "ArrowDown", 0, ext(80)},
        {"PageDown", "PageDown", 0, ext(81)},
        {"Insert", "Insert", 0, ext(82)},
        {"Delete", "Delete", 0, ext(83)},
        {"PrintScreen", "PrintScreen", ctrl, ext(114)},
        {"ArrowLeft", "ArrowLeft", ctrl, ext(115)},
        {"ArrowRight", "ArrowRight", ctrl, ext(116)},
        {"End", "End", ctrl, ext(117)},
        {"PageDown", "PageDown", ctrl, ext(118)},
        {"Home", "Home", ctrl, ext(119)},
        {"PageUp", "PageUp", ctrl, ext(132)},
    });
}

// "Cancel" counts as Ctrl+Break even when no Ctrl is reported, whereas "Pause" needs the Ctrl bit
// and gives nothing without it.
TEST(BrowserKeys, CtrlBreakIsCtrlPauseAndCtrlCIsTheCharacter3) {
    expect_cases({
        {"Pause", "Pause", ctrl, KeyEvent::ctrl_break()},
        {"Cancel", "Pause", ctrl, KeyEvent::ctrl_break()},  // as some systems name Ctrl+Pause
        {"Cancel", "Pause", 0, KeyEvent::ctrl_break()},
        {"c", "KeyC", ctrl, chr(3)},
        {"Pause", "Pause", 0, no_event},
    });
}

// A control character is the upper-case character's code less 64: T is 84, so Ctrl+T is 20, and
// "[" is 91, giving 27. Shift changes nothing, and 6 gives the same 30 as the "^" above it. Ctrl+2
// is an extended key instead, and Ctrl+1 has no event. When the key's text is not a Latin letter,
// its place decides.
TEST(BrowserKeys, CtrlWithCharacterKeys) {
    expect_cases({
        {"a", "KeyA", ctrl, chr(1)},
        {"Z", "KeyZ", ctrl | shift, chr(26)},
        {"t", "KeyT", ctrl, chr(20)},
        {"[", "BracketLeft", ctrl, chr(27)},
        {"\\", "Backslash", ctrl, chr(28)},
        {"]", "BracketRight", ctrl, chr(29)},
        {"6", "Digit6", ctrl, chr(30)},
        {"^", "Digit6", ctrl | shift, chr(30)},
        {"-", "Minus", ctrl, chr(31)},
        {"2", "Digit2", ctrl, ext(kc::ctrl_2)},
        {"\u0444", "KeyA", ctrl, chr(1)},  // a Cyrillic layout: the key at A's place
        {"1", "Digit1", ctrl, no_event},
    });
}

// The codes follow the rows of a US keyboard and not the alphabet: Q to P are 16 to 25, A to L 30
// to 38, Z to M 44 to 50. The digits run from 1 at 120 to 0 at 129, so 0 comes last, as on the
// keyboard.
TEST(BrowserKeys, AltWithLettersAndDigitsGivesTheirKeyNumbers) {
    expect_cases({
        {"q", "KeyQ", alt, ext(16)},
        {"P", "KeyP", alt | shift, ext(25)},
        {"a", "KeyA", alt, ext(30)},
        {"l", "KeyL", alt, ext(38)},
        {"z", "KeyZ", alt, ext(44)},
        {"m", "KeyM", alt, ext(50)},
        {"x", "KeyX", alt, ext(45)},
        {"1", "Digit1", alt, ext(120)},
        {"0", "Digit0", alt, ext(129)},
        {"-", "Minus", alt, ext(130)},
        {"=", "Equal", alt, ext(131)},
        {"\u0439", "KeyQ", alt, ext(16)},  // a Cyrillic layout
        {",", "Comma", alt, no_event},
    });
}

// Modifiers are not dropped to find a match: F1 has an event with Ctrl and another with Shift, yet
// none with both. Names longer than one character that the table does not know, such as "Dead" or
// "ab", must not be taken for text.
TEST(BrowserKeys, PressesWithoutAnEvent) {
    expect_cases({
        {"Shift", "ShiftLeft", shift, no_event},
        {"Control", "ControlLeft", ctrl, no_event},
        {"CapsLock", "CapsLock", 0, no_event},
        {"Dead", "BracketLeft", 0, no_event},
        {"Unidentified", "", 0, no_event},
        {"a", "KeyA", meta, no_event},  // the system's own
        {"a", "KeyA", ctrl | alt, no_event},
        {"F1", "F1", ctrl | shift, no_event},  // two modifiers
        {"ArrowLeft", "ArrowLeft", shift, no_event},
        {"ArrowUp", "ArrowUp", ctrl, no_event},
        {"Insert", "Insert", shift, no_event},
        {"Home", "Home", alt, no_event},
        {"PrintScreen", "PrintScreen", 0, no_event},
        {"\xE9", "", 0, no_event},  // not UTF-8
        {"ab", "", 0, no_event},
    });
}

// Every extended key of the PC keyboard that the run time knows comes from
// some key press.
TEST(BrowserKeys, EveryExtendedKeyIsReachable) {
    std::set<int> expected = {kc::shift_tab, kc::ctrl_2, kc::ctrl_print_screen, kc::ctrl_page_up};
    for (int code = 59; code <= 68; ++code) expected.insert(code);
    // F1 to F10 with Shift, then Ctrl, then Alt: three runs of ten codes, 84 to 113.
    for (int code = 84; code <= 113; ++code) expected.insert(code);
    for (int code = 133; code <= 140; ++code) expected.insert(code);
    // This range and the next two are Alt with the 26 letters, 10 + 9 + 7 of them.
    for (int code = 16; code <= 25; ++code) expected.insert(code);
    for (int code = 30; code <= 38; ++code) expected.insert(code);
    for (int code = 44; code <= 50; ++code) expected.insert(code);
    for (int code = 120; code <= 131; ++code) expected.insert(code);
    // Listed one by one because the codes have gaps: 74, 76 and 78 belong to no key here.
    for (int code : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) expected.insert(code);
    for (int code = 115; code <= 119; ++code) expected.insert(code);

    std::vector<std::string> keys = {"Tab",     "Home",        "End",       "PageUp",     "PageDown",
                                     "ArrowUp", "ArrowDown",   "ArrowLeft", "ArrowRight", "Insert",
                                     "Delete",  "PrintScreen", "-",         "="};
    for (int f = 1; f <= 12; ++f) keys.push_back(std::string("F").append(std::to_string(f)));
    for (char c = 'a'; c <= 'z'; ++c) keys.push_back(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c) keys.push_back(std::string(1, c));
    std::set<int> reached;
    // The place is left empty, so each event has to come from the key's text alone.
    for (const std::string& key : keys) {
        for (const unsigned modifiers : {0u, shift, ctrl, alt}) {
            const std::optional<KeyEvent> event = key_event_for({key, "", modifiers});
            // Characters are left out because their bytes overlap the extended codes: a plain "a"
            // is 97, and so is Ctrl+F4.
            if (event && event->kind == KeyKind::extended) reached.insert(event->code);
        }
    }
    EXPECT_EQ(reached, expected);
}

}  // namespace
}  // namespace calcola
