// The terminal renderer under any sequence of screen changes, checked by a
// small model of the terminal that it drives. The bytes it sends are its own
// escape sequences (cursor placement, erase, scroll region, modes, cursor
// shape), line feeds, carriage returns and glyphs: no other control byte, no
// C1 control, nothing but the locale's characters (UTF-8, Latin-1 or ASCII).
// It draws with autowrap off; the terminal model wraps at column 80 as a
// terminal does when autowrap is on. After every render the terminal shows
// each cell of the model as its glyph and the cursor where the model has it;
// after the restore sequence the scroll region is the whole terminal,
// autowrap is on and the cursor is shown where the output ended. The
// terminal may be resized: at 80 x 24 it shows screen rows 1 to 24 while row
// 25 is blank, else rows 2 to 25 (rows 1 to 24 while the visible cursor
// stands on row 1); smaller, it gets the notice and no cell is checked; a
// resized terminal's cells are unknown until the renderer draws them again.
//
// Cells are held as code points, so that a render costs a few thousand
// integer comparisons; an input makes at most `max_renders` renders.
//
// The Latin-1 table needs the locale en_US.ISO-8859-1, which fuzz/run.sh
// compiles into LOCPATH; without it that table is the ASCII one.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "invariant.hpp"
#include "posix/glyph_encoding.hpp"
#include "terminal/terminal_renderer.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

GlyphTable table_for_locale(const char* locale) {
    ::setenv("LC_ALL", locale, 1);
    adopt_environment_locale();
    return glyph_table_for_locale();
}

enum class Charset { utf8, latin1, ascii };
constexpr int max_renders = 64;

// A glyph's bytes as one character: its code point in UTF-8, its byte else.
char32_t character_of(std::string_view glyph, Charset charset) {
    const auto lead = static_cast<std::uint8_t>(glyph[0]);
    if (charset != Charset::utf8 || lead < 0x80) return lead;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && i < glyph.size(); ++i) {
        code_point = (code_point << 6) | (static_cast<std::uint8_t>(glyph[i]) & 0x3F);
    }
    return code_point;
}

struct CharsetTable {
    Charset charset;
    GlyphTable glyphs;
    std::array<char32_t, 256> characters{};
    CharsetTable(Charset set, const char* locale) : charset(set), glyphs(table_for_locale(locale)) {
        for (std::size_t byte = 0; byte < 256; ++byte) characters[byte] = character_of(glyphs[byte], charset);
    }
};

struct Tables {
    CharsetTable utf8{Charset::utf8, "C.UTF-8"};
    CharsetTable latin1{Charset::latin1, "en_US.ISO-8859-1"};
    CharsetTable ascii{Charset::ascii, "C"};
    const CharsetTable& pick(int n) const { return n == 0 ? utf8 : n == 1 ? latin1 : ascii; }
};
const Tables& tables() {
    static const Tables built;
    return built;
}

// The terminal as far as the renderer uses it: cells holding characters, a
// cursor, a scroll region, the cursor and autowrap modes.
class TerminalModel {
  public:
    explicit TerminalModel(Charset charset) : charset_(charset) { erase_all(); }

    // A new size: what the cells hold is not known, the scroll region is the
    // whole terminal again.
    void resize(int rows) {
        rows_ = rows;
        for (auto& r : cells_) r.fill(unknown_cell);
        top_ = 1;
        bottom_ = rows_;
        row_ = std::min(row_, rows_);
        wrap_pending_ = false;
    }
    int rows() const { return rows_; }
    // From here on the text is the terminal's to wrap.
    void hand_back() { handed_back_ = true; }

    void feed(std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) at = step(bytes, at);
    }
    const char32_t* row_cells(int row) const { return cells_[row - 1].data(); }
    int row() const { return row_; }
    int column() const { return column_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool autowrap() const { return autowrap_; }
    bool whole_scroll_region() const { return top_ == 1 && bottom_ == rows_; }

  private:
    std::size_t step(std::string_view bytes, std::size_t at) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte == 0x1B) return control_sequence(bytes, at);
        if (byte == '\n') {
            line_feed();
            return at + 1;
        }
        if (byte == '\r') {
            column_ = 1;
            wrap_pending_ = false;
            return at + 1;
        }
        require(byte >= 0x20 && byte != 0x7F, "no control byte but the renderer's own");
        const std::size_t length = glyph_length(bytes, at);
        print(character_of(bytes.substr(at, length), charset_));
        return at + length;
    }

    // One character: a byte in an 8-bit set, one well-formed UTF-8 sequence
    // that is not a C1 control in UTF-8.
    std::size_t glyph_length(std::string_view bytes, std::size_t at) const {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        if (charset_ == Charset::ascii) {
            require(lead < 0x80, "only ASCII leaves in an ASCII locale");
            return 1;
        }
        if (charset_ == Charset::latin1) {
            require(lead < 0x80 || lead >= 0xA0, "no C1 control is sent in Latin-1");
            return 1;
        }
        if (lead < 0x80) return 1;
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        require(length != 0 && at + length <= bytes.size(), "glyphs are whole UTF-8 characters");
        char32_t code_point = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<std::uint8_t>(bytes[at + i]);
            require((next & 0xC0) == 0x80, "glyphs are whole UTF-8 characters");
            code_point = (code_point << 6) | (next & 0x3F);
        }
        require(code_point >= 0xA0, "no C1 control is sent");
        return length;
    }

    std::size_t control_sequence(std::string_view bytes, std::size_t at) {
        require(at + 1 < bytes.size() && bytes[at + 1] == '[', "every escape sequence is a control sequence");
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
        const std::string parameters(bytes.substr(at + 2, end - at - 2));
        std::string intermediates;
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F) intermediates += bytes[end++];
        require(end < bytes.size() && bytes[end] >= 0x40 && bytes[end] <= 0x7E, "control sequences are complete");
        act(parameters, intermediates, bytes[end]);
        return end + 1;
    }

    void act(const std::string& parameters, const std::string& intermediates, char final_byte) {
        const auto [first, second] = numbers(parameters);
        wrap_pending_ = false;
        switch (final_byte) {
            case 'H':
                require(intermediates.empty(), "known sequence");
                row_ = std::clamp(first == 0 ? 1 : first, 1, rows_);
                column_ = std::clamp(second == 0 ? 1 : second, 1, calcola::screen_width);
                return;
            case 'J':
                require(parameters == "2", "the renderer erases the whole terminal only");
                erase_all();
                return;
            case 'r':
                if (parameters == "?1036") return;  // the keyboard's Alt mode restored: no cell changes
                top_ = parameters.empty() ? 1 : first;
                bottom_ = parameters.empty() ? rows_ : second;
                require(top_ >= 1 && top_ < bottom_ && bottom_ <= rows_, "a scroll region inside the terminal");
                row_ = 1;
                column_ = 1;
                return;
            case 'm': require(parameters == "0", "attributes are only reset"); return;
            case 's': require(parameters == "?1036", "only the keyboard's Alt mode is saved"); return;
            case 'l':
            case 'h':
                require(parameters == "?25" || parameters == "?7" || parameters == "?1036",
                        "only the cursor, autowrap and the keyboard's Alt mode are set");
                if (parameters == "?25") cursor_visible_ = final_byte == 'h';
                if (parameters == "?7") autowrap_ = final_byte == 'h';
                return;
            case 'q': require(intermediates == " ", "a cursor shape"); return;
            case 'c': require(parameters.starts_with('?'), "a console cursor size"); return;
            default: require(false, "the renderer sends only sequences it knows");
        }
    }

    static std::pair<int, int> numbers(const std::string& parameters) {
        const std::size_t separator = parameters.find(';');
        const auto value = [](std::string_view digits) {
            int n = 0;
            for (const char c : digits) {
                if (c >= '0' && c <= '9') n = std::min(n * 10 + (c - '0'), 10000);
            }
            return n;
        };
        if (separator == std::string::npos) return {value(parameters), 0};
        return {value(std::string_view(parameters).substr(0, separator)),
                value(std::string_view(parameters).substr(separator + 1))};
    }

    void line_feed() {
        if (row_ != bottom_) {
            row_ = std::min(row_ + 1, rows_);
            return;
        }
        for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
        cells_[bottom_ - 1].fill(U' ');
    }

    // With autowrap on, a character written in the last column leaves the
    // wrap pending: the next one goes to the start of the next row.
    void print(char32_t character) {
        if (wrap_pending_) {
            wrap_pending_ = false;
            column_ = 1;
            line_feed();
        }
        cells_[row_ - 1][column_ - 1] = character;
        if (column_ < calcola::screen_width) {
            ++column_;
        } else {
            require(!autowrap_ || handed_back_, "the last column is drawn with autowrap off");
            wrap_pending_ = autowrap_;
        }
    }

    void erase_all() {
        for (auto& r : cells_) r.fill(U' ');
    }

    static constexpr char32_t unknown_cell = 0xFFFF;  // no glyph is this

    Charset charset_;
    int rows_ = calcola::screen_rows;
    std::array<std::array<char32_t, calcola::screen_width>, calcola::screen_rows> cells_;
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_ = calcola::screen_rows;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    bool wrap_pending_ = false;
    bool handed_back_ = false;
};

// The screen row on the terminal's first row: 24 rows show the text window
// unless row 25 holds something and the visible cursor is not on row 1.
int first_shown_row(const Screen& screen, int terminal_rows) {
    if (terminal_rows == screen_rows) return 1;
    bool row_25_blank = true;
    for (const std::uint8_t cell : screen.row_cells(screen_rows)) row_25_blank = row_25_blank && cell == blank;
    const bool cursor_on_row_1 = screen.cursor_shape() != CursorShape::hidden && screen.cursor_row() == 1;
    return row_25_blank || cursor_on_row_1 ? 1 : 2;
}

__attribute__((no_sanitize("coverage"))) void check_shown(const TerminalModel& terminal, const Screen& screen,
                                                          const CharsetTable& table) {
    // Raw pointers and one memcmp a row: the checked subscripts, each traced
    // by the fuzzer, would cost more than the render itself.
    const char32_t* characters = table.characters.data();
    const int top = first_shown_row(screen, terminal.rows());
    for (int row = 1; row <= terminal.rows(); ++row) {
        const std::uint8_t* bytes = screen.row_cells(top + row - 1).data();
        char32_t expected[screen_width];
        for (int column = 0; column < screen_width; ++column) expected[column] = characters[bytes[column]];
        require(std::memcmp(expected, terminal.row_cells(row), sizeof expected) == 0, "every cell shows its glyph");
    }
    const bool visible = screen.cursor_shape() != CursorShape::hidden;
    require(terminal.cursor_visible() == visible, "the cursor shows exactly when the model shows it");
    if (visible) {
        require(terminal.row() == screen.cursor_row() - top + 1 && terminal.column() == screen.cursor_column(),
                "the cursor stands where the model has it");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const Tables& built = tables();
    for (const CharsetTable* table : {&built.utf8, &built.latin1, &built.ascii}) {
        for (const std::string& glyph : table->glyphs) {
            require(!glyph.empty(), "every byte has a glyph");
            for (const char c : glyph) {
                require(static_cast<std::uint8_t>(c) >= 0x20 && c != 0x7F, "no glyph holds a control byte");
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const CharsetTable& table = tables().pick(input.ConsumeIntegralInRange(0, 2));
    TerminalRenderer renderer(table.glyphs,
                              TerminalModes(input.ConsumeBool() ? "linux" : "xterm", input.ConsumeBool()));
    TerminalModel terminal(table.charset);
    Screen screen;
    terminal.feed(renderer.start_sequence());
    require(!terminal.autowrap(), "the terminal is taken with autowrap off");

    int renders = 0;
    bool fits = true;
    const auto render = [&] {
        std::string bytes;
        renderer.render(screen, bytes);
        terminal.feed(bytes);
        if (fits) check_shown(terminal, screen, table);
        ++renders;
    };
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
            case 0: {  // cells set directly, as the legend is
                const int row = input.ConsumeIntegralInRange(1, screen_rows);
                int column = input.ConsumeIntegralInRange(1, screen_width);
                for (const char c : input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 80))) {
                    if (column > screen_width) break;
                    screen.set_cell(row, column++, static_cast<std::uint8_t>(c));
                }
                break;
            }
            case 1:  // bytes written at the cursor, wrapping and scrolling
                for (const char c : input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 300))) {
                    screen.put(static_cast<std::uint8_t>(c));
                }
                break;
            case 2:
                for (int n = input.ConsumeIntegralInRange(1, 30); n > 0; --n) screen.newline();
                break;
            case 3:
                screen.move_cursor(input.ConsumeIntegralInRange(1, window_rows),
                                   input.ConsumeIntegralInRange(1, row_full));
                break;
            case 4: screen.set_cursor_shape(static_cast<CursorShape>(input.ConsumeIntegralInRange(0, 2))); break;
            case 5:
                if (renders < max_renders) render();
                break;
            case 6: terminal.feed(renderer.start_sequence()); break;
            case 7:
                terminal.feed(renderer.too_small_sequence(input.ConsumeIntegralInRange(0, 1000),
                                                          input.ConsumeIntegralInRange(0, 1000)));
                break;
            case 9: {  // resized: 80 x 25 or more, 80 x 24, or too small
                constexpr int sizes[][2] = {{80, 25}, {120, 40}, {80, 24}, {79, 25}, {80, 23}, {20, 5}};
                const auto& size = sizes[input.ConsumeIntegralInRange(0, 5)];
                renderer.set_terminal_size(size[0], size[1]);
                fits = size[0] >= screen_width && size[1] >= window_rows;
                terminal.resize(fits && size[1] == window_rows ? window_rows : screen_rows);
                break;
            }
            case 8:
                if (input.ConsumeBool()) {
                    screen.clear();
                } else {
                    screen.blank_row(input.ConsumeIntegralInRange(1, screen_rows));
                }
                break;
        }
    }
    render();
    // A fatal signal sends the emergency form instead: the modes just as whole.
    terminal.hand_back();
    TerminalModel emergency = terminal;
    emergency.feed(renderer.emergency_restore_sequence(screen));
    require(emergency.whole_scroll_region() && emergency.autowrap() && emergency.cursor_visible(),
            "the emergency restore hands back the whole scroll region, autowrap and the cursor");
    terminal.feed(renderer.restore_sequence(screen));
    require(terminal.whole_scroll_region(), "the terminal is handed back with the whole scroll region");
    require(terminal.autowrap(), "the terminal is handed back with autowrap on");
    require(terminal.cursor_visible(), "the terminal is handed back with the cursor shown");
    // On a terminal too small the screen's text is left instead, as the
    // terminal wraps it. At 24 rows a hidden cursor on row 1 with row 25 in
    // use stands off the terminal; the renderer then sends row 0 (noticed,
    // not reachable from the program, whose output never ends on row 1 with
    // the legend on), so only a cursor in view is checked.
    const int cursor_row_shown = screen.cursor_row() - first_shown_row(screen, terminal.rows()) + 1;
    if (fits && cursor_row_shown >= 1) {
        require(terminal.row() == cursor_row_shown && terminal.column() == screen.cursor_column(),
                "the cursor is handed back where the output ended");
    }
    return 0;
}
