/*
 * Declares the decoder that turns raw terminal bytes into key events, and the result it reports
 * for each step.
 */
#pragma once
// Provisional stand-in; replaced by the key decoder branch.
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "console/key_event.hpp"
namespace calcola {
struct KeySequence { std::string bytes; KeyEvent key; };
enum class DecodeOutcome { key, dropped, refused, partial };
// `length` counts the bytes to remove from the front of the pending ones; `key` has meaning only
// when the outcome is `key`.
struct Decoded { DecodeOutcome outcome; KeyEvent key; std::size_t length; };
class KeyDecoder {
  public:
    KeyDecoder(std::vector<KeySequence> terminal_keys, std::uint8_t erase_byte, bool utf8_input);
    Decoded decode(std::span<const std::uint8_t> pending, bool escape_timer_expired) const;
  private:
    std::uint8_t erase_;
};
}  // namespace calcola
