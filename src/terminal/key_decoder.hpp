#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_event.hpp"
#include "terminal/key_sequences.hpp"

namespace calcola {

// key: `key` is the event and `length` bytes are consumed; dropped: `length`
// bytes are a sequence or combination with no event (consume them, no event);
// refused: a typed character that code page 437 lacks (consume `length`; the
// keyboard passes it on as `KeyEvent::foreign_character()`, for which the
// editor rings the console's bell); partial: the bytes may be the start of a
// longer sequence: wait for more or for the timer (`length` is 0).
enum class DecodeOutcome { key, dropped, refused, partial };

struct Decoded {
    DecodeOutcome outcome;
    KeyEvent key;
    std::size_t length;

    friend bool operator==(const Decoded&, const Decoded&) = default;
};

// What a decoder carries from one decode to the next for a caller that does
// not keep the bytes of a long escape sequence: where the grammar stands in a
// sequence whose first bytes have been dropped. Only that is kept, so a
// sequence of any length takes no memory. A default value carries nothing.
struct KeyDecoderState {
    enum class Phase : std::uint8_t { outside, after_escape, parameters, intermediates };
    Phase phase = Phase::outside;
    bool digits_only = true;  // the parameters so far are digits (rxvt ends those with $)
    bool has_parameters = false;

    bool dropping_sequence() const { return phase != Phase::outside; }
    friend bool operator==(const KeyDecoderState&, const KeyDecoderState&) = default;
};

// Turns the bytes that a terminal sends into key events, one at a time from
// the front of the bytes not yet consumed. Pure: the answer depends only on
// those bytes, on whether the caller's escape timer has run out since the
// last of them arrived, and on the state carried from the last answer. With
// the timer expired a non-empty input is never partial, and the bytes of a
// cut or unknown escape sequence are dropped whole, never returned as
// characters, however long the sequence is. The keys are the same however
// the reads cut the bytes.
//
// A caller that reads the terminal (the bounded form, with a state):
// - keep the state with the bytes not yet consumed, and reset both together
//   when type-ahead is discarded;
// - decode while bytes are pending or the state is dropping a sequence;
// - on "partial" (with nothing pending and a sequence being dropped, too),
//   read more, waiting up to the escape timeout; when nothing comes, decode
//   once more with the timer expired;
// - consume `length` bytes of every other answer.
// A sequence that has not ended after 64 bytes is then consumed as it
// arrives, so at most 64 bytes of a sequence wait besides one read.
//
// The form without a state is for a caller that keeps every byte until an
// answer consumes it (tests, fuzz harnesses): it waits for a long sequence to
// end instead of carrying it, and gives the same keys.
class KeyDecoder {
  public:
    // `terminal_keys`: the sequences the terminal's description names; where
    // one has the bytes of a built-in sequence, it wins. Only sequences that
    // start with Esc are used (a single control byte is a typed character).
    // `erase_byte`: the terminal's erase character, the event Backspace; the
    // bytes 8 and 127 are Backspace in any case. `utf8_input`: bytes from 128
    // up are UTF-8, else ISO 8859-1 with the 8-bit CSI and SS3.
    KeyDecoder(std::vector<KeySequence> terminal_keys, std::uint8_t erase_byte, bool utf8_input);

    Decoded decode(std::span<const std::uint8_t> pending, bool escape_timer_expired, KeyDecoderState& state) const;
    Decoded decode(std::span<const std::uint8_t> pending, bool escape_timer_expired) const;

  private:
    using Pending = std::span<const std::uint8_t>;
    Decoded decode_escape(Pending pending, bool expired, KeyDecoderState& state) const;
    Decoded decode_doubled_escape(Pending pending, bool expired, KeyDecoderState& state) const;
    Decoded decode_with_alt(Pending pending, bool expired, KeyDecoderState& state) const;
    Decoded decode_eight_bit(Pending pending, bool expired, KeyDecoderState& state) const;
    Decoded decode_eight_bit_introducer(Pending pending, bool expired, KeyDecoderState& state) const;
    Decoded continue_dropped_sequence(Pending pending, bool expired, KeyDecoderState& state) const;
    KeyEvent single_byte_key(std::uint8_t byte) const;

    // The key of the longest known sequence that `bytes` starts with, if any.
    std::optional<Decoded> longest_known_prefix(std::string_view bytes) const;
    // Whether `bytes` is the beginning of a longer known sequence.
    bool starts_longer_sequence(std::string_view bytes) const;

    std::map<std::string, KeyEvent, std::less<>> sequences_;
    std::size_t longest_sequence_length_ = 0;
    std::uint8_t erase_byte_;
    bool utf8_input_;
};

}  // namespace calcola
