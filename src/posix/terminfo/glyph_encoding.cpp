/*
 * Builds the 256-entry table of what is sent to draw each cell byte, starting from code page 437
 * glyphs in UTF-8. A UTF-8 locale takes the glyphs unchanged; for another one iconv converts them
 * one at a time, and printable ASCII is copied through. The character set comes from the
 * process-wide LC_CTYPE locale, so adopt_environment_locale has to run before
 * glyph_table_for_locale.
 */
#include "posix/terminfo/glyph_encoding.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "terminal/cp437.hpp"

namespace calcola {
namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// One glyph converted from UTF-8 to the locale's character set, or "?".
std::string convert_glyph(iconv_t converter, std::string_view utf8) {
    std::string input(utf8);
    char output[16];
    char* in = input.data();
    std::size_t in_left = input.size();
    char* out = output;
    std::size_t out_left = sizeof output;
    // Puts the converter back in its initial shift state: one converter serves the whole table,
    // and an earlier glyph may have left it midway.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
        return "?";
    }
    std::string converted(output, static_cast<std::size_t>(out - output));
    // A lone byte from 0x80 to 0x9F is refused, being a C1 control in the ISO 8859 sets; in a
    // longer result such a byte can be part of a multibyte character, so it passes.
    const bool single_c1 = converted.size() == 1 && static_cast<unsigned char>(converted[0]) >= 0x80 &&
                           static_cast<unsigned char>(converted[0]) < 0xA0;
    for (const char c : converted) {
        if (is_control(static_cast<unsigned char>(c))) return "?";
    }
    return converted.empty() || single_c1 ? "?" : converted;
}

}  // namespace

void adopt_environment_locale() { std::setlocale(LC_CTYPE, ""); }

bool character_set_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

GlyphTable utf8_glyph_table() {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) table[byte] = std::string(cp437_glyph_utf8(static_cast<std::uint8_t>(byte)));
    return table;
}

GlyphTable glyph_table_for_locale() {
    if (character_set_is_utf8()) return utf8_glyph_table();
    GlyphTable table;
    const iconv_t converter = iconv_open(nl_langinfo(CODESET), "UTF-8");
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= 0x20 && byte < 0x7F) {
            table[byte] = std::string(1, static_cast<char>(byte));
        } else if (converter == reinterpret_cast<iconv_t>(-1)) {
            table[byte].assign(1, byte == 0 ? ' ' : '?');
        } else {
            table[byte] = convert_glyph(converter, cp437_glyph_utf8(static_cast<std::uint8_t>(byte)));
        }
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    return table;
}

}  // namespace calcola
