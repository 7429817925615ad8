/*
 * Classifies the front of the pending bytes, one key or sequence per call, and keeps no state
 * between calls: the caller removes the returned length and calls again. An unfinished escape
 * sequence is partial with length 0 until the caller says the timer has expired.
 */
#include "host/key_decoder.hpp"
namespace calcola {
KeyDecoder::KeyDecoder(std::vector<KeySequence>, std::uint8_t erase_byte, bool) : erase_(erase_byte) {}
Decoded KeyDecoder::decode(std::span<const std::uint8_t> p, bool expired) const {
    if (p.empty()) return {DecodeOutcome::partial, {}, 0};
    if (p[0] == 27) {
        if (p.size() == 1) return expired ? Decoded{DecodeOutcome::key, KeyEvent::character(27), 1} : Decoded{DecodeOutcome::partial, {}, 0};
        // The search for the final byte starts after the bracket, which itself lies in the 0x40 to
        // 0x7E range. ESC [ 3 ~ ends at index 3, so 4 bytes are dropped.
        if (p[1] == '[') { for (std::size_t i = 2; i < p.size(); ++i) if (p[i] >= 0x40 && p[i] <= 0x7E) return {DecodeOutcome::dropped, {}, i + 1};
            return expired ? Decoded{DecodeOutcome::dropped, {}, p.size()} : Decoded{DecodeOutcome::partial, {}, 0}; }
        if (p[1] == 'O') { if (p.size() >= 3) return {DecodeOutcome::dropped, {}, 3}; return expired ? Decoded{DecodeOutcome::dropped, {}, 2} : Decoded{DecodeOutcome::partial, {}, 0}; }
        return {DecodeOutcome::dropped, {}, 2};
    }
    // Tested before the plain range below, so that an erase byte of 127 arrives as character 8
    // rather than 127.
    if (p[0] == erase_) return {DecodeOutcome::key, KeyEvent::character(8), 1};
    if (p[0] == 0) return {DecodeOutcome::key, KeyEvent::extended(3), 1};
    if (p[0] < 0x80) return {DecodeOutcome::key, KeyEvent::character(p[0]), 1};
    return {DecodeOutcome::dropped, {}, 1};
}
}  // namespace calcola
