#include "terminal/cp437.hpp"

#include <array>
#include <string>

namespace calcola {
namespace {

// Glyphs of the control bytes 0 to 31; 0 is drawn as a blank.
// clang-format off
constexpr std::array<char32_t, 32> low_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

// Glyphs of the bytes 128 to 255, a row of eight per line.
// clang-format off
constexpr std::array<char32_t, 128> high_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};
// clang-format on

// Look-alike characters that keyboards produce for glyphs of the code page.
struct Alias {
    char32_t code_point;
    std::uint8_t byte;
};
constexpr std::array<Alias, 3> aliases = {{
    {0x03B2, 0xE1},  // Greek beta, drawn as sharp s
    {0x03BC, 0xE6},  // Greek mu, drawn as micro sign
    {0x2126, 0xEA},  // ohm sign, drawn as omega
}};

std::string encode_utf8(char32_t code_point) {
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

const std::array<std::string, 256>& utf8_glyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> glyphs;
        for (int byte = 0; byte < 256; ++byte) {
            glyphs[byte] = encode_utf8(cp437_glyph(static_cast<std::uint8_t>(byte)));
        }
        return glyphs;
    }();
    return table;
}

}  // namespace

char32_t cp437_glyph(std::uint8_t byte) {
    if (byte < 32) return low_glyphs[byte];
    if (byte == 127) return 0x2302;
    if (byte < 128) return byte;
    return high_glyphs[byte - 128];
}

std::string_view cp437_glyph_utf8(std::uint8_t byte) { return utf8_glyphs()[byte]; }

std::optional<std::uint8_t> cp437_byte_for(char32_t code_point) {
    if (code_point >= 32 && code_point < 127) return static_cast<std::uint8_t>(code_point);
    if (code_point < 0xA0) return std::nullopt;  // C0 and C1 controls, DEL
    for (int byte = 128; byte < 256; ++byte) {
        if (high_glyphs[byte - 128] == code_point) return static_cast<std::uint8_t>(byte);
    }
    for (int byte = 1; byte < 32; ++byte) {
        if (low_glyphs[byte] == code_point) return static_cast<std::uint8_t>(byte);
    }
    if (code_point == 0x2302) return 127;
    for (const Alias& alias : aliases) {
        if (alias.code_point == code_point) return alias.byte;
    }
    return std::nullopt;
}

}  // namespace calcola
