/*
 * Checks the table between code page 437 bytes and Unicode characters in both directions, along
 * with the UTF-8 form of a glyph.
 */
#include "terminal/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace calcola {
namespace {

TEST(Cp437, KnownGlyphs) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x20, U' '},
        {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'}, {0xA4, U'ñ'},
        {0xAB, U'½'}, {0xB3, U'│'}, {0xDB, U'█'}, {0xE3, U'π'}, {0xF8, U'°'},
        {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(cp437_glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, EveryGlyphIsDistinctAndMapsBack) {
    std::set<char32_t> seen;
    // Byte 0 is left out because it shows the same blank as 0x20, and that blank can map back to
    // one byte only.
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(byte));
        EXPECT_TRUE(seen.insert(glyph).second) << "duplicate glyph for byte " << byte;
        EXPECT_EQ(cp437_byte_for(glyph), byte);
    }
}

TEST(Cp437, Utf8EncodingOfGlyphs) {
    // U+00B0 needs two bytes in UTF-8, and U+263A below needs three.
    EXPECT_EQ(cp437_glyph_utf8(0xF8), "\xC2\xB0");
    EXPECT_EQ(cp437_glyph_utf8('x'), "x");
    EXPECT_EQ(cp437_glyph_utf8(0x01), "\xE2\x98\xBA");
}

TEST(Cp437, CharactersWithoutGlyphAreRefused) {
    EXPECT_FALSE(cp437_byte_for(U'€'));
    EXPECT_FALSE(cp437_byte_for(U'\n'));
    EXPECT_FALSE(cp437_byte_for(0x9B));  // a C1 control
    // Code page 437 uses 0xE1 for both the German sharp s and the Greek beta.
    EXPECT_EQ(cp437_byte_for(U'β'), 0xE1);
}

}  // namespace
}  // namespace calcola
