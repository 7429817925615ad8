#include "terminal/key_decoder.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "terminal/cp437.hpp"

namespace calcola {
namespace {

constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t eight_bit_csi = 0x9B;
constexpr std::uint8_t eight_bit_ss3 = 0x8F;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t delete_byte = 127;

// No key sequence is longer. A cut sequence waits for its rest up to this
// length; past it, a bounded caller has what came dropped and the rest of
// the sequence followed by the grammar alone.
constexpr std::size_t longest_kept_sequence = 64;

constexpr Decoded partial() { return {DecodeOutcome::partial, {}, 0}; }
constexpr Decoded key(KeyEvent event, std::size_t length) { return {DecodeOutcome::key, event, length}; }
constexpr Decoded dropped(std::size_t length) { return {DecodeOutcome::dropped, {}, length}; }
constexpr Decoded refused(std::size_t length) { return {DecodeOutcome::refused, {}, length}; }

std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Byte classes of ECMA-48.
constexpr bool is_parameter_byte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
constexpr bool is_intermediate_byte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
constexpr bool is_final_byte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
constexpr bool is_escape_final_byte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x7E; }
constexpr bool is_digit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// ---- The grammar of escape sequences, a byte at a time ---------------------
//
// Esc [ and Esc O open control sequences: parameter bytes, intermediate
// bytes, one final byte (rxvt ends the shifted editing and function keys,
// digits alone, with $, an intermediate byte elsewhere). Esc and one more
// byte from the intermediate or final range is a sequence of two bytes: no
// terminal sends the longer escape sequences with intermediate bytes as
// keys, but Alt with a key such as "-" is Esc and that byte, and the key
// typed after it is a key of its own. Any other byte cannot follow Esc in a
// sequence.

using Phase = KeyDecoderState::Phase;
enum class SequenceStep { continues, ends, broken };  // broken: the byte is not part of it

SequenceStep control_intermediate_step(KeyDecoderState& grammar, std::uint8_t byte) {
    if (is_intermediate_byte(byte)) {
        grammar.phase = Phase::intermediates;
        return SequenceStep::continues;
    }
    return is_final_byte(byte) ? SequenceStep::ends : SequenceStep::broken;
}

SequenceStep parameter_step(KeyDecoderState& grammar, std::uint8_t byte) {
    if (is_parameter_byte(byte)) {
        grammar.digits_only = grammar.digits_only && is_digit(byte);
        grammar.has_parameters = true;
        return SequenceStep::continues;
    }
    if (byte == '$' && grammar.digits_only && grammar.has_parameters) return SequenceStep::ends;
    return control_intermediate_step(grammar, byte);
}

SequenceStep after_escape_step(KeyDecoderState& grammar, std::uint8_t byte) {
    if (byte == '[' || byte == 'O') {
        grammar.phase = Phase::parameters;
        return SequenceStep::continues;
    }
    return is_intermediate_byte(byte) || is_escape_final_byte(byte) ? SequenceStep::ends : SequenceStep::broken;
}

SequenceStep outside_step(KeyDecoderState&, std::uint8_t) { return SequenceStep::broken; }

using StepFunction = SequenceStep (*)(KeyDecoderState&, std::uint8_t);

// By phase, in the order of KeyDecoderState::Phase.
constexpr StepFunction sequence_steps[] = {
    outside_step,
    after_escape_step,
    parameter_step,
    control_intermediate_step,
};
static_assert(std::size(sequence_steps) == static_cast<std::size_t>(Phase::intermediates) + 1);

// Where an escape sequence ends: after `length` bytes; cut by the end of the
// bytes (`length` is all of them); broken by a byte that cannot continue it,
// which stands at `length`.
enum class SequenceEnd { complete, cut, broken };
struct SequenceExtent {
    SequenceEnd end;
    std::size_t length;
};

// Follows the grammar over `bytes` from `from`; `grammar` is left where the
// last byte took it.
SequenceExtent follow_sequence(KeyDecoderState& grammar, std::span<const std::uint8_t> bytes, std::size_t from) {
    for (std::size_t at = from; at < bytes.size(); ++at) {
        switch (sequence_steps[static_cast<std::size_t>(grammar.phase)](grammar, bytes[at])) {
            case SequenceStep::continues: break;
            case SequenceStep::ends: return {SequenceEnd::complete, at + 1};
            case SequenceStep::broken: return {SequenceEnd::broken, at};
        }
    }
    return {SequenceEnd::cut, bytes.size()};
}

// A typed character, given as its Unicode code point, that took `length`
// bytes: its byte in code page 437, or refused. C1 controls are not typed.
Decoded typed_character(char32_t code_point, std::size_t length) {
    if (code_point < 0xA0) return dropped(length);
    if (const auto byte = cp437_byte_for(code_point)) return key(KeyEvent::character(*byte), length);
    return refused(length);
}

// The lead bytes of well-formed UTF-8: how many continuation bytes follow,
// and the range that the first of them must lie in (which excludes overlong
// forms, surrogates and code points above U+10FFFF).
struct Utf8Lead {
    std::uint8_t first, last;
    std::size_t continuations;
    std::uint8_t low, high;
};
constexpr Utf8Lead utf8_leads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// A malformed sequence is dropped up to the byte that breaks it, which then
// starts afresh; a cut one waits for the rest until the timer runs out.
Decoded decode_utf8(std::span<const std::uint8_t> pending, bool expired) {
    const std::uint8_t lead_byte = pending[0];
    const auto lead = std::find_if(std::begin(utf8_leads), std::end(utf8_leads),
                                   [&](const Utf8Lead& l) { return lead_byte >= l.first && lead_byte <= l.last; });
    if (lead == std::end(utf8_leads)) return dropped(1);
    char32_t code_point = lead_byte & (0x3F >> lead->continuations);
    for (std::size_t at = 1; at <= lead->continuations; ++at) {
        if (at == pending.size()) return expired ? dropped(at) : partial();
        const std::uint8_t byte = pending[at];
        const std::uint8_t low = at == 1 ? lead->low : 0x80;
        const std::uint8_t high = at == 1 ? lead->high : 0xBF;
        if (byte < low || byte > high) return dropped(at);
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    return typed_character(code_point, lead->continuations + 1);
}

bool accepted_erase_byte(std::uint8_t byte) {
    const bool control = byte < 0x20 || byte == delete_byte;
    return control && byte != 0 && byte != '\t' && byte != '\n' && byte != '\r' && byte != escape;
}

// The 7-bit form of a sequence that starts with the 8-bit CSI or SS3.
std::string seven_bit_form(std::string_view bytes) {
    const auto first = static_cast<std::uint8_t>(bytes.front());
    if (first == eight_bit_csi) return "\033[" + std::string(bytes.substr(1));
    if (first == eight_bit_ss3) return "\033O" + std::string(bytes.substr(1));
    return std::string(bytes);
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminal_keys, std::uint8_t erase_byte, bool utf8_input)
    : erase_byte_(accepted_erase_byte(erase_byte) ? erase_byte : delete_byte), utf8_input_(utf8_input) {
    for (KeySequence& sequence : terminal_keys) {
        if (sequence.bytes.empty()) continue;
        std::string bytes = seven_bit_form(sequence.bytes);
        if (bytes.size() < 2 || bytes.size() > longest_kept_sequence || bytes[0] != '\033') continue;
        sequences_.insert_or_assign(std::move(bytes), sequence.key);
    }
    for (KeySequence& sequence : builtin_key_sequences()) {
        sequences_.emplace(std::move(sequence.bytes), sequence.key);
    }
    for (const auto& [bytes, event] : sequences_) {
        longest_sequence_length_ = std::max(longest_sequence_length_, bytes.size());
    }
}

Decoded KeyDecoder::decode(std::span<const std::uint8_t> pending, bool escape_timer_expired) const {
    KeyDecoderState state;
    const Decoded decoded = decode(pending, escape_timer_expired, state);
    // This caller keeps every byte: a sequence too long to keep is waited for.
    return state.dropping_sequence() ? partial() : decoded;
}

Decoded KeyDecoder::decode(std::span<const std::uint8_t> pending, bool escape_timer_expired,
                           KeyDecoderState& state) const {
    if (pending.empty()) {
        // A sequence that stops coming ends with the timer.
        if (escape_timer_expired) state = {};
        return partial();
    }
    if (state.dropping_sequence()) return continue_dropped_sequence(pending, escape_timer_expired, state);
    const std::uint8_t first = pending[0];
    if (first == escape) return decode_escape(pending, escape_timer_expired, state);
    if (first < 0x80) return key(single_byte_key(first), 1);
    if (utf8_input_) return decode_utf8(pending, escape_timer_expired);
    return decode_eight_bit(pending, escape_timer_expired, state);
}

KeyEvent KeyDecoder::single_byte_key(std::uint8_t byte) const {
    if (byte == 0) return KeyEvent::extended(key_code::ctrl_2);
    if (byte == erase_byte_ || byte == delete_byte) return KeyEvent::character(backspace);
    return KeyEvent::character(byte);
}

// A known sequence wins unless the grammar finds a longer sequence there; a
// sequence that is known or unfinished waits while the timer runs, unless it
// is too long to keep.
Decoded KeyDecoder::decode_escape(Pending pending, bool expired, KeyDecoderState& state) const {
    if (pending.size() >= 2 && pending[1] == escape) return decode_doubled_escape(pending, expired, state);
    const std::string_view bytes = as_chars(pending);
    KeyDecoderState grammar{Phase::after_escape};
    const SequenceExtent extent = follow_sequence(grammar, pending, 1);
    if (!expired && extent.end == SequenceEnd::cut && pending.size() > longest_kept_sequence) {
        state = grammar;
        return dropped(pending.size());
    }
    if (!expired && (extent.end == SequenceEnd::cut || starts_longer_sequence(bytes))) return partial();
    if (const auto known = longest_known_prefix(bytes)) {
        if (extent.end != SequenceEnd::complete || extent.length <= known->length) return *known;
    }
    switch (extent.end) {
        case SequenceEnd::complete:
            return extent.length == 2 ? decode_with_alt(pending, expired, state) : dropped(extent.length);
        case SequenceEnd::cut:  // and the timer has run out
            if (extent.length == 1) return key(KeyEvent::character(escape), 1);
            if (extent.length == 2) return decode_with_alt(pending, expired, state);
            return dropped(extent.length);
        case SequenceEnd::broken:
            return extent.length == 1 ? decode_with_alt(pending, expired, state) : dropped(extent.length);
    }
    return dropped(1);
}

// The bytes go on with a sequence whose beginning has been dropped: they are
// dropped up to its end; a byte that breaks it starts afresh.
Decoded KeyDecoder::continue_dropped_sequence(Pending pending, bool expired, KeyDecoderState& state) const {
    const SequenceExtent extent = follow_sequence(state, pending, 0);
    if (extent.end == SequenceEnd::cut && !expired) return dropped(extent.length);
    state = {};
    if (extent.length == 0) return decode(pending, expired, state);
    return dropped(extent.length);
}

// Esc before a sequence is Alt with that key (rxvt sends Alt+F1 so); a
// doubled Esc before anything else is the Esc key, and the second Esc starts
// the next key.
Decoded KeyDecoder::decode_doubled_escape(Pending pending, bool expired, KeyDecoderState& state) const {
    if (pending.size() == 2) return expired ? key(KeyEvent::character(escape), 1) : partial();
    if (pending[2] == '[' || pending[2] == 'O') return decode_with_alt(pending, expired, state);
    return key(KeyEvent::character(escape), 1);
}

// Esc, then the key pressed with Alt.
Decoded KeyDecoder::decode_with_alt(Pending pending, bool expired, KeyDecoderState& state) const {
    const Decoded inner = decode(pending.subspan(1), expired, state);
    if (inner.outcome == DecodeOutcome::partial) return partial();
    const std::size_t length = inner.length + 1;
    if (inner.outcome != DecodeOutcome::key) return dropped(length);
    if (const auto with_alt = alt_key_for(inner.key)) return key(*with_alt, length);
    return dropped(length);
}

// ISO 8859-1, whose range 128 to 159 holds the C1 controls: CSI and SS3 open
// sequences as Esc [ and Esc O do, the others are not typed characters.
Decoded KeyDecoder::decode_eight_bit(Pending pending, bool expired, KeyDecoderState& state) const {
    const std::uint8_t first = pending[0];
    if (first == eight_bit_csi || first == eight_bit_ss3) return decode_eight_bit_introducer(pending, expired, state);
    return typed_character(first, 1);
}

Decoded KeyDecoder::decode_eight_bit_introducer(Pending pending, bool expired, KeyDecoderState& state) const {
    if (pending.size() == 1) return expired ? dropped(1) : partial();
    const std::string seven_bit = seven_bit_form(as_chars(pending));
    Decoded decoded =
        decode_escape({reinterpret_cast<const std::uint8_t*>(seven_bit.data()), seven_bit.size()}, expired, state);
    if (decoded.outcome != DecodeOutcome::partial) --decoded.length;
    return decoded;
}

std::optional<Decoded> KeyDecoder::longest_known_prefix(std::string_view bytes) const {
    for (std::size_t length = std::min(bytes.size(), longest_sequence_length_); length >= 2; --length) {
        const auto found = sequences_.find(bytes.substr(0, length));
        if (found != sequences_.end()) return key(found->second, length);
    }
    return std::nullopt;
}

bool KeyDecoder::starts_longer_sequence(std::string_view bytes) const {
    auto next = sequences_.lower_bound(bytes);
    if (next != sequences_.end() && next->first == bytes) ++next;
    return next != sequences_.end() && next->first.starts_with(bytes);
}

}  // namespace calcola
