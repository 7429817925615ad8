// The key decoder over any bytes a terminal could send, with the tables of
// several terminal descriptions, both input encodings and several erase
// characters. Every decode consumes what it says and no more, settles once
// the timer has run out, and yields only key events that exist; the keys do
// not depend on how the bytes were cut into reads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "console/key_event.hpp"
#include "host/key_decoder.hpp"
#include "host/terminfo_keys.hpp"
#include "invariant.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

constexpr const char* terminal_names[] = {"", "xterm", "linux", "rxvt", "screen", "vt220", "dumb"};
constexpr std::uint8_t erase_bytes[] = {127, 8, 0, 3};
constexpr std::size_t terminal_count = std::size(terminal_names);
constexpr std::size_t erase_count = std::size(erase_bytes);

// One decoder for every combination, built once: reading the terminal
// descriptions is slow.
const KeyDecoder& decoder_for(std::size_t terminal, std::size_t erase, bool utf8) {
    static const auto decoders = [] {
        std::vector<std::unique_ptr<KeyDecoder>> all;
        for (const char* name : terminal_names) {
            const std::vector<KeySequence> keys = terminfo_key_sequences(name);
            for (const std::uint8_t erase_byte : erase_bytes) {
                for (const bool utf8_input : {false, true}) {
                    all.push_back(std::make_unique<KeyDecoder>(keys, erase_byte, utf8_input));
                }
            }
        }
        return all;
    }();
    return *decoders[(terminal * erase_count + erase) * 2 + (utf8 ? 1 : 0)];
}

// The extended codes that exist, from the PC keyboard's numbering.
constexpr std::array<bool, 256> extended_codes = [] {
    std::array<bool, 256> known{};
    const std::pair<int, int> ranges[] = {
        {3, 3},     {15, 25},   {30, 38},   {44, 50},   {59, 68},   {71, 73},  {75, 75},
        {77, 77},   {79, 83},   {84, 113},  {114, 119}, {120, 131}, {132, 140},
    };
    for (const auto& [first, last] : ranges) {
        for (int code = first; code <= last; ++code) known[static_cast<std::size_t>(code)] = true;
    }
    return known;
}();

void check_event(const KeyEvent& key) {
    switch (key.kind) {
        case KeyKind::character: require(key.code != 0, "a typed character is 1 to 255"); break;
        case KeyKind::extended: require(extended_codes[key.code], "an extended key has a code of the keyboard"); break;
        case KeyKind::ctrl_break: require(false, "no bytes stand for Ctrl+Break"); break;
    }
}

struct Decoding {
    std::vector<KeyEvent> keys;
    int bells = 0;
    friend bool operator==(const Decoding&, const Decoding&) = default;
};

// Decodes as the terminal host does: the bytes arrive in reads whose ends
// are at `cuts`; a partial answer waits for the next read, or for the timer
// after the last one.
Decoding decode_arriving(const KeyDecoder& decoder, std::span<const std::uint8_t> bytes,
                         const std::vector<std::size_t>& cuts) {
    Decoding result;
    std::size_t consumed = 0;
    std::size_t next_cut = 0;
    std::size_t arrived = cuts.empty() ? bytes.size() : cuts[0];
    while (consumed < bytes.size()) {
        const std::span<const std::uint8_t> pending = bytes.subspan(consumed, arrived - consumed);
        if (pending.empty()) {
            arrived = ++next_cut < cuts.size() ? cuts[next_cut] : bytes.size();
            continue;
        }
        const bool last_read = arrived == bytes.size();
        Decoded decoded = decoder.decode(pending, false);
        if (decoded.outcome == DecodeOutcome::partial) {
            require(decoded.length == 0, "a partial answer consumes nothing");
            if (!last_read) {
                arrived = ++next_cut < cuts.size() ? cuts[next_cut] : bytes.size();
                continue;
            }
            decoded = decoder.decode(pending, true);
            require(decoded.outcome != DecodeOutcome::partial, "the decoder settles once the timer has run out");
        }
        require(decoded.length >= 1 && decoded.length <= pending.size(), "a decode consumes bytes it was given");
        if (decoded.outcome == DecodeOutcome::key) {
            check_event(decoded.key);
            result.keys.push_back(decoded.key);
        }
        if (decoded.outcome == DecodeOutcome::refused) ++result.bells;
        consumed += decoded.length;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Byte 0: the terminal, the erase character and the encoding; byte 1:
    // where the reads end (every how many bytes).
    const std::uint8_t setup = data[0];
    const KeyDecoder& decoder = decoder_for(setup % terminal_count, (setup / terminal_count) % erase_count,
                                            (setup & 0x80) != 0);
    const std::size_t read_length = 1 + data[1] % 16;
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    std::vector<std::size_t> cuts;
    for (std::size_t end = read_length; end < bytes.size(); end += read_length) cuts.push_back(end);
    const Decoding whole = decode_arriving(decoder, bytes, {});
    require(decode_arriving(decoder, bytes, cuts) == whole, "the keys do not depend on how the bytes were read");
    return 0;
}
