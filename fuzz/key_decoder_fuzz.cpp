// The key decoder over any bytes a terminal could send, with the tables of
// several terminal descriptions, both input encodings and several erase
// characters. Every decode consumes what it says and no more, settles once
// the timer has run out, and yields only key events that exist; the keys do
// not depend on how the bytes were cut into reads. Held against tables kept
// here, apart from the decoder's: the xterm keys and the Alt combinations
// decode to their key codes whatever bytes follow them, every glyph of
// code page 437 typed as UTF-8 (or as Latin-1, where that set has it)
// decodes to its own byte, and a well-formed control sequence (Esc, "[",
// parameters, intermediates, a final byte) never yields a character.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_event.hpp"
#include "invariant.hpp"
#include "posix/terminfo/terminfo_keys.hpp"
#include "terminal/key_decoder.hpp"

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
        {3, 3},   {15, 25}, {30, 38},  {44, 50},   {59, 68},   {71, 73},   {75, 75},
        {77, 77}, {79, 83}, {84, 113}, {114, 119}, {120, 131}, {132, 140},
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

struct ExpectedKey {
    std::string_view bytes;
    std::uint8_t code;
};

// What xterm sends by default for the editing and function keys, with the PC key
// numbers those keys have.
constexpr ExpectedKey xterm_table[] = {
    {"\033[A", 72},      {"\033[B", 80},      {"\033[C", 77},      {"\033[D", 75},      {"\033[H", 71},
    {"\033[F", 79},      {"\033OA", 72},      {"\033OB", 80},      {"\033OC", 77},      {"\033OD", 75},
    {"\033OH", 71},      {"\033OF", 79},      {"\033[2~", 82},     {"\033[3~", 83},     {"\033[5~", 73},
    {"\033[6~", 81},     {"\033OP", 59},      {"\033OQ", 60},      {"\033OR", 61},      {"\033OS", 62},
    {"\033[15~", 63},    {"\033[17~", 64},    {"\033[18~", 65},    {"\033[19~", 66},    {"\033[20~", 67},
    {"\033[21~", 68},    {"\033[23~", 133},   {"\033[24~", 134},   {"\033[Z", 15},      {"\033[1;5D", 115},
    {"\033[1;5C", 116},  {"\033[1;5H", 119},  {"\033[1;5F", 117},  {"\033[5;5~", 132},  {"\033[6;5~", 118},
    {"\033[1;2P", 84},   {"\033[1;5P", 94},   {"\033[1;3P", 104},  {"\033[15;2~", 88},  {"\033[15;5~", 98},
    {"\033[21;3~", 113}, {"\033[23;2~", 135}, {"\033[24;2~", 136}, {"\033[23;5~", 137}, {"\033[24;5~", 138},
    {"\033[23;3~", 139}, {"\033[24;3~", 140}, {"\033a", 30},       {"\033Q", 16},       {"\033m", 50},
    {"\033z", 44},       {"\0331", 120},      {"\0339", 128},      {"\0330", 129},      {"\033-", 130},
    {"\033=", 131},
};

// Code page 437 from the byte 128 up, as Unicode.
constexpr char32_t cp437_upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string utf8_of(char32_t code_point) {
    std::string bytes;
    if (code_point < 0x80) {
        bytes += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        bytes += static_cast<char>(0xC0 | (code_point >> 6));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | (code_point >> 12));
        bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return bytes;
}

// `typed` followed by `after` decodes, timer run out or not, to `expected`
// from the bytes of `typed` alone; with nothing after it, the decoder may
// wait for more until the timer runs out.
void check_decodes_to(const KeyDecoder& decoder, std::string_view typed, std::span<const std::uint8_t> after,
                      KeyEvent expected, const char* property) {
    std::vector<std::uint8_t> bytes(typed.begin(), typed.end());
    bytes.insert(bytes.end(), after.begin(), after.end());
    for (const bool expired : {false, true}) {
        const Decoded decoded = decoder.decode(bytes, expired);
        if (decoded.outcome == DecodeOutcome::partial && !expired && after.empty()) continue;  // may wait for more
        require(decoded.outcome == DecodeOutcome::key && decoded.key == expected && decoded.length == typed.size(),
                property);
    }
}

// One table key or one glyph, chosen by `pick`, then whatever follows.
void check_known_forms(const KeyDecoder& decoder, bool utf8, std::uint8_t pick, std::span<const std::uint8_t> after) {
    constexpr std::size_t key_count = std::size(xterm_table);
    if (pick < key_count) {
        check_decodes_to(decoder, xterm_table[pick].bytes, after, KeyEvent::extended(xterm_table[pick].code),
                         "a key of the xterm table decodes to its code whatever follows");
        return;
    }
    const std::uint8_t byte = static_cast<std::uint8_t>(128 + pick % 128);
    const char32_t glyph = cp437_upper[byte - 128];
    if (utf8) {
        check_decodes_to(decoder, utf8_of(glyph), after, KeyEvent::character(byte),
                         "a glyph typed as UTF-8 decodes to its byte of code page 437");
    } else if (glyph >= 0xA0 && glyph <= 0xFF) {
        const char latin1 = static_cast<char>(glyph);
        check_decodes_to(decoder, std::string_view(&latin1, 1), after, KeyEvent::character(byte),
                         "a glyph typed as Latin-1 decodes to its byte of code page 437");
    }
}

// Esc, "[", parameter bytes, intermediate bytes and a final byte, drawn from
// `bytes`: whatever the decoder makes of it, no character.
void check_control_sequence(const KeyDecoder& decoder, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::vector<std::uint8_t> sequence = {0x1B, '['};
    const std::size_t parameters =
        bytes[0] % 8 == 0 ? bytes.size() - 1 : std::min<std::size_t>(bytes.size() - 1, bytes[0] % 8);
    std::size_t i = 1;
    for (; i <= parameters && i < bytes.size(); ++i) sequence.push_back(0x30 + bytes[i] % 16);
    // "$" is left out of the intermediates: rxvt ends sequences with it.
    if (i < bytes.size() && bytes[i] % 4 == 0 && bytes[i] % 16 != 4) sequence.push_back(0x20 + bytes[i++] % 16);
    sequence.push_back(static_cast<std::uint8_t>(0x40 + (i < bytes.size() ? bytes[i] : 0) % 63));
    for (const KeyEvent& key : decode_arriving(decoder, sequence, {}).keys) {
        require(key.kind != KeyKind::character, "a control sequence never yields a character");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Byte 0: the terminal, the erase character and the encoding; byte 1:
    // where the reads end (every how many bytes).
    const std::uint8_t setup = data[0];
    const KeyDecoder& decoder =
        decoder_for(setup % terminal_count, (setup / terminal_count) % erase_count, (setup & 0x80) != 0);
    const std::size_t read_length = 1 + data[1] % 16;
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    std::vector<std::size_t> cuts;
    for (std::size_t end = read_length; end < bytes.size(); end += read_length) cuts.push_back(end);
    const Decoding whole = decode_arriving(decoder, bytes, {});
    require(decode_arriving(decoder, bytes, cuts) == whole, "the keys do not depend on how the bytes were read");
    if (!bytes.empty()) check_known_forms(decoder, (setup & 0x80) != 0, bytes[0], bytes.subspan(1));
    check_control_sequence(decoder, bytes);
    return 0;
}
