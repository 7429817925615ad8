/*
 * Builds key presses for tests as vectors of KeyEvent. The makers turn bytes or codes into
 * sequences, which + and repeat join, so a test can write text("ab") + left + del. The named keys
 * are sequences of one key too, which lets them join in the same way.
 */
#pragma once

#include <string_view>
#include <vector>

#include "console/key_event.hpp"

namespace calcola::test_support {

using Keys = std::vector<KeyEvent>;

// One key per byte, with no UTF-8 decoding. The cast keeps bytes above 127 positive where char is
// signed: 0x82 gives 130.
inline Keys text(std::string_view characters) {
    Keys keys;
    for (const char c : characters) keys.push_back(KeyEvent::character(static_cast<std::uint8_t>(c)));
    return keys;
}
inline Keys character(std::uint8_t code) { return {KeyEvent::character(code)}; }
inline Keys extended(std::uint8_t code) { return {KeyEvent::extended(code)}; }
// The left operand is a copy, so the shared constants stay unchanged.
inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Zero or negative times give an empty sequence.
inline Keys repeat(const Keys& keys, int times) {
    Keys all;
    for (int i = 0; i < times; ++i) all = all + keys;
    return all;
}

inline const Keys enter = character(13);
inline const Keys backspace = character(8);
inline const Keys tab = character(9);
inline const Keys esc = character(27);
inline const Keys ctrl_c = character(3);
inline const Keys ctrl_t = character(20);
inline const Keys left = extended(key_code::left);
inline const Keys right = extended(key_code::right);
inline const Keys home = extended(key_code::home);
inline const Keys end_key = extended(key_code::end);
inline const Keys ins = extended(key_code::insert);
inline const Keys del = extended(key_code::del);
inline const Keys up = extended(key_code::up);
inline const Keys down = extended(key_code::down);
inline const Keys page_up = extended(key_code::page_up);
inline const Keys ctrl_left = extended(key_code::ctrl_left);
inline const Keys ctrl_right = extended(key_code::ctrl_right);
inline const Keys ctrl_end = extended(key_code::ctrl_end);
inline const Keys f1 = extended(key_code::f1);
inline const Keys f12 = extended(key_code::f12);

}  // namespace calcola::test_support
