// The terminal renderer under any sequence of screen changes, checked by a
// small model of the terminal that it drives, with the sequences of several
// terminal descriptions (the plain forms, xterm's, tmux's, GNU screen's
// without a cursor shape, a VT220's ESC D for a line feed, a VT100's with
// padding). The bytes it sends are those sequences (cursor placement, erase,
// scroll region, modes, cursor shape, character set, shift-in), line feeds,
// carriage returns and glyphs: no other control byte, no C1 control, nothing
// but the locale's characters (UTF-8, Latin-1 or ASCII), and never more at a
// call than largest_output(). It draws with autowrap off; the terminal model
// wraps at column 80 as a terminal does when autowrap is on. After every
// render the terminal shows each cell of the model as its glyph and the
// cursor where the model has it; after the restore sequence the scroll
// region is the whole terminal, autowrap is on and the cursor is shown where
// the output ended. The terminal may be resized: of 25 rows or more it shows
// the whole screen; shorter, a window of the text window that holds the
// cursor's row and the newest rows, and row 25 on its last row while the
// legend is on; narrower than 80 columns it gets the notice and no cell is
// checked; a resized terminal's cells are unknown until the renderer draws
// them again.
//
// An input may instead write as the console does (bytes and newlines, the
// renderer asked before the cursor leaves a row whether rows would leave
// the terminal unseen, renders now and then, one size throughout): the rows
// that left the top of the terminal, kept as its scrollback, and the rows it
// shows are then, blank rows aside, every row the screen held, in order.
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
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "invariant.hpp"
#include "posix/terminal/terminal_display.hpp"
#include "posix/terminfo/glyph_encoding.hpp"
#include "terminal/terminal_capabilities.hpp"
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

// The sequences of some terminal descriptions, as their terminfo entries
// have them, and the plain forms.
EntryStrings entry(std::initializer_list<std::pair<Capability, const char*>> strings) {
    EntryStrings found;
    for (const auto& [capability, value] : strings) found[static_cast<std::size_t>(capability)] = value;
    return found;
}

const std::vector<TerminalCapabilities>& capability_sets() {
    static const std::vector<TerminalCapabilities> sets = [] {
        constexpr const char* cup = "\x1b[%i%p1%d;%p2%dH";
        constexpr const char* csr = "\x1b[%i%p1%d;%p2%dr";
        using C = Capability;
        return std::vector<TerminalCapabilities>{
            plain_capabilities("xterm"),
            plain_capabilities("linux"),
            terminal_capabilities("xterm", entry({{C::cursor_address, cup},
                                                  {C::scroll_region, csr},
                                                  {C::cursor_invisible, "\x1b[?25l"},
                                                  {C::cursor_normal, "\x1b[?12l\x1b[?25h"},
                                                  {C::autowrap_on, "\x1b[?7h"},
                                                  {C::autowrap_off, "\x1b[?7l"},
                                                  {C::cursor_style, "\x1b[%p1%d q"},
                                                  {C::cursor_style_reset, "\x1b[2 q"},
                                                  {C::scroll_forward, "\n"},
                                                  {C::clear_screen, "\x1b[H\x1b[2J"},
                                                  {C::attributes_off, "\x1b(B\x1b[m"}})),
            terminal_capabilities("tmux-256color", entry({{C::cursor_address, cup},
                                                          {C::scroll_region, csr},
                                                          {C::cursor_invisible, "\x1b[?25l"},
                                                          {C::cursor_normal, "\x1b[34h\x1b[?25h"},
                                                          {C::cursor_style, "\x1b[%p1%d q"},
                                                          {C::cursor_style_reset, "\x1b[2 q"},
                                                          {C::scroll_forward, "\n"},
                                                          {C::clear_screen, "\x1b[H\x1b[J"},
                                                          {C::attributes_off, "\x1b[m\x0f"}})),
            terminal_capabilities("screen", entry({{C::cursor_address, cup},
                                                   {C::scroll_region, csr},
                                                   {C::cursor_invisible, "\x1b[?25l"},
                                                   {C::cursor_normal, "\x1b[34h\x1b[?25h"},
                                                   {C::scroll_forward, "\n"},
                                                   {C::clear_screen, "\x1b[H\x1b[J"},
                                                   {C::attributes_off, "\x1b[m\x0f"}})),
            terminal_capabilities("vt220", entry({{C::cursor_address, cup},
                                                  {C::scroll_region, csr},
                                                  {C::cursor_invisible, "\x1b[?25l"},
                                                  {C::cursor_normal, "\x1b[?25h"},
                                                  {C::scroll_forward,
                                                   "\x1b"
                                                   "D"},
                                                  {C::clear_screen, "\x1b[H\x1b[J"},
                                                  {C::attributes_off, "\x1b[m\x1b(B"}})),
            terminal_capabilities("vt100", entry({{C::cursor_address, "\x1b[%i%p1%d;%p2%dH$<5>"},
                                                  {C::scroll_region, csr},
                                                  {C::scroll_forward, "\n"},
                                                  {C::clear_screen, "\x1b[H\x1b[J$<50>"},
                                                  {C::attributes_off, "\x1b[m\x0f$<2>"}})),
        };
    }();
    return sets;
}

using Cells = std::array<char32_t, calcola::screen_width>;

// The terminal as far as the renderer uses it: cells holding characters, a
// cursor, a scroll region, the cursor and autowrap modes, and the rows that
// leave the top when the whole terminal scrolls (its scrollback).
class TerminalModel {
  public:
    explicit TerminalModel(Charset charset) : charset_(charset) { erase_below(1, 1); }

    // A new size: what the cells hold is not known, the scroll region is the
    // whole terminal again. Rows beyond 25 are not modelled: the renderer
    // never draws there, and they only ever hold blanks.
    void resize(int rows) {
        rows_ = std::min(rows, calcola::screen_rows);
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
    const std::vector<Cells>& history() const { return history_; }
    int row() const { return row_; }
    int column() const { return column_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool autowrap() const { return autowrap_; }
    bool whole_scroll_region() const { return top_ == 1 && bottom_ == rows_; }

  private:
    std::size_t step(std::string_view bytes, std::size_t at) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (byte == 0x1B) return escape_sequence(bytes, at);
        if (byte == '\n') {
            line_feed();
            return at + 1;
        }
        if (byte == '\r') {
            column_ = 1;
            wrap_pending_ = false;
            return at + 1;
        }
        if (byte == 0x0F) return at + 1;  // shift-in: the standard character set, no cell changes
        require(byte >= 0x20 && byte != 0x7F, "no control byte but the terminal's own sequences");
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

    // A control sequence, an index (ESC D) or a character set chosen for G0.
    std::size_t escape_sequence(std::string_view bytes, std::size_t at) {
        require(at + 1 < bytes.size(), "an escape sequence is complete");
        if (bytes[at + 1] == 'D') {
            wrap_pending_ = false;
            line_feed();
            return at + 2;
        }
        if (bytes[at + 1] == '(') {
            require(at + 2 < bytes.size() && bytes[at + 2] == 'B', "only the ASCII set is chosen");
            return at + 3;
        }
        require(bytes[at + 1] == '[', "every other escape sequence is a control sequence");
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
                require(parameters.empty() || parameters == "2", "the whole terminal erased, or below the cursor");
                if (parameters == "2") {
                    erase_below(1, 1);
                } else {
                    erase_below(row_, column_);
                }
                return;
            case 'r':
                if (parameters == "?1036") return;  // the keyboard's Alt mode restored: no cell changes
                top_ = parameters.empty() ? 1 : first;
                bottom_ = parameters.empty() ? rows_ : second;
                require(parameters.empty() || (top_ >= 1 && top_ < bottom_ && bottom_ <= rows_),
                        "a scroll region of two rows or more inside the terminal");
                row_ = 1;
                column_ = 1;
                return;
            case 'm': require(parameters.empty() || parameters == "0", "attributes are only reset"); return;
            case 's': require(parameters == "?1036", "only the keyboard's Alt mode is saved"); return;
            case 'l':
            case 'h':
                require(parameters == "?25" || parameters == "?7" || parameters == "?1036" || parameters == "?12" ||
                            parameters == "34",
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
        if (whole_scroll_region()) history_.push_back(cells_[0]);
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

    void erase_below(int row, int column) {
        std::fill(cells_[row - 1].begin() + column - 1, cells_[row - 1].end(), U' ');
        for (int r = row + 1; r <= calcola::screen_rows; ++r) cells_[r - 1].fill(U' ');
    }

    static constexpr char32_t unknown_cell = 0xFFFF;  // no glyph is this

    Charset charset_;
    int rows_ = calcola::screen_rows;
    std::array<Cells, calcola::screen_rows> cells_;
    std::vector<Cells> history_;
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_ = calcola::screen_rows;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    bool wrap_pending_ = false;
    bool handed_back_ = false;
};

bool is_blank_row(const Screen& screen, int row) {
    for (const std::uint8_t cell : screen.row_cells(row)) {
        if (cell != blank) return false;
    }
    return true;
}

// Where the terminal shows the screen: of 25 rows or more, all of it; else
// `text_rows` rows of the text window from `top`, then row 25 when the
// legend is on and there is room. The window holds the cursor's row; where
// the rows from the first to the last that hold text fit with it, it is the
// lowest window that holds them all, else the one that ends with the last of
// them (or the cursor's row), moved up as far as the cursor's row needs.
struct ShownView {
    int top;
    int text_rows;
    bool legend_row;
};
ShownView expected_view(const Screen& screen, int terminal_rows) {
    if (terminal_rows >= screen_rows) return {1, window_rows, true};
    const bool legend_row = !is_blank_row(screen, screen_rows) && terminal_rows >= 2;
    const int rows = terminal_rows - (legend_row ? 1 : 0);
    const int cursor = screen.cursor_row();
    int first = cursor;
    int last = cursor;
    for (int row = 1; row <= window_rows; ++row) {
        if (is_blank_row(screen, row)) continue;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    int top = 0;
    for (int candidate = 1; candidate + rows - 1 <= window_rows; ++candidate) {
        if (candidate <= first && last <= candidate + rows - 1) top = candidate;
    }
    if (top == 0) top = std::min(last - rows + 1, cursor);
    return {top, rows, legend_row};
}

__attribute__((no_sanitize("coverage"))) bool row_shows(const char32_t* shown, const Screen& screen, int row,
                                                        const CharsetTable& table) {
    // Raw pointers and one memcmp a row: the checked subscripts, each traced
    // by the fuzzer, would cost more than the render itself.
    const char32_t* characters = table.characters.data();
    const std::uint8_t* bytes = screen.row_cells(row).data();
    char32_t expected[screen_width];
    for (int column = 0; column < screen_width; ++column) expected[column] = characters[bytes[column]];
    return std::memcmp(expected, shown, sizeof expected) == 0;
}

void check_shown(const TerminalModel& terminal, const Screen& screen, const CharsetTable& table) {
    const ShownView view = expected_view(screen, terminal.rows());
    for (int row = 1; row <= view.text_rows; ++row) {
        require(row_shows(terminal.row_cells(row), screen, view.top + row - 1, table), "every cell shows its glyph");
    }
    if (view.legend_row) {
        require(row_shows(terminal.row_cells(view.text_rows + 1), screen, screen_rows, table),
                "row 25 shows under the window");
    }
    const bool visible = screen.cursor_shape() != CursorShape::hidden;
    require(terminal.cursor_visible() == visible, "the cursor shows exactly when the model shows it");
    if (visible) {
        require(terminal.row() == screen.cursor_row() - view.top + 1 && terminal.column() == screen.cursor_column(),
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

// The rows that hold text of everything the terminal has shown, its
// scrollback first, blank rows left out.
std::vector<Cells> terminal_text(const TerminalModel& terminal) {
    std::vector<Cells> rows = terminal.history();
    for (int row = 1; row <= terminal.rows(); ++row) {
        Cells cells;
        std::copy_n(terminal.row_cells(row), screen_width, cells.begin());
        rows.push_back(cells);
    }
    std::erase_if(rows, [](const Cells& cells) {
        return std::all_of(cells.begin(), cells.end(), [](char32_t c) { return c == U' '; });
    });
    return rows;
}

// Writing as the console writes: bytes at the cursor and newlines, the
// renderer asked before the cursor leaves a row, renders now and then.
void write_as_the_console(FuzzedDataProvider& input, TerminalRenderer& renderer, TerminalModel& terminal,
                          const CharsetTable& table) {
    constexpr int heights[] = {25, 30, 24, 23, 20, 5, 2, 1};
    const int rows = heights[input.ConsumeIntegralInRange(0, 7)];
    renderer.set_terminal_size(screen_width, rows);
    terminal.resize(rows);
    Screen screen;
    std::vector<Cells> left_the_screen;
    const auto render = [&] {
        std::string bytes;
        renderer.render(screen, bytes);
        require(bytes.size() <= renderer.largest_output(), "no render sends more than the host reserves");
        terminal.feed(bytes);
        check_shown(terminal, screen, table);
    };
    // Before the cursor leaves its row: the row that a scroll takes away noted.
    const auto leaving_row = [&] {
        if (renderer.would_lose_rows(screen)) render();
        if (screen.cursor_row() == window_rows) {
            Cells cells;
            for (int column = 0; column < screen_width; ++column) {
                cells[column] = table.characters[screen.cell(1, column + 1)];
            }
            left_the_screen.push_back(cells);
        }
    };
    render();
    for (int operations = 0; operations < 32 && input.remaining_bytes() > 0; ++operations) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                for (const char c : input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 200))) {
                    if (screen.column_counter() == row_full) leaving_row();
                    screen.put(static_cast<std::uint8_t>(c));
                }
                break;
            case 1:
                for (int n = input.ConsumeIntegralInRange(1, 30); n > 0; --n) {
                    leaving_row();
                    screen.newline();
                }
                break;
            case 2: render(); break;
            case 3: screen.set_cursor_shape(static_cast<CursorShape>(input.ConsumeIntegralInRange(0, 2))); break;
        }
    }
    render();
    std::vector<Cells> expected = left_the_screen;
    for (int row = 1; row <= window_rows; ++row) {
        Cells cells;
        for (int column = 0; column < screen_width; ++column) {
            cells[column] = table.characters[screen.cell(row, column + 1)];
        }
        expected.push_back(cells);
    }
    std::erase_if(expected, [](const Cells& cells) {
        return std::all_of(cells.begin(), cells.end(), [](char32_t c) { return c == U' '; });
    });
    require(terminal_text(terminal) == expected,
            "every row the screen held is in the terminal's scrollback or on it, in order");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const CharsetTable& table = tables().pick(input.ConsumeIntegralInRange(0, 2));
    const std::vector<TerminalCapabilities>& sets = capability_sets();
    const TerminalCapabilities& capabilities = sets[input.ConsumeIntegralInRange<std::size_t>(0, sets.size() - 1)];
    TerminalRenderer renderer(table.glyphs, TerminalModes(capabilities, input.ConsumeBool()), narrow_terminal_notice());
    TerminalModel terminal(table.charset);
    std::string taken;
    renderer.start(taken);
    terminal.feed(taken);
    require(!terminal.autowrap(), "the terminal is taken with autowrap off");
    if (input.ConsumeBool()) {
        write_as_the_console(input, renderer, terminal, table);
        return 0;
    }

    Screen screen;
    int renders = 0;
    bool fits = true;
    int columns = 0;  // unknown at first
    int rows = 0;
    const auto render = [&] {
        std::string bytes;
        renderer.render(screen, bytes);
        require(bytes.size() <= renderer.largest_output(), "no render sends more than the host reserves");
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
            case 6: {
                std::string bytes;
                renderer.start(bytes);
                terminal.feed(bytes);
                break;
            }
            case 7: {
                std::string bytes;
                renderer.append_notice(input.ConsumeIntegralInRange(0, 1000), input.ConsumeIntegralInRange(0, 1000),
                                       bytes);
                require(bytes.size() <= renderer.largest_output(), "no notice sends more than the host reserves");
                terminal.feed(bytes);
                break;
            }
            case 9: {  // resized: the whole screen or more, a window of any height, or too narrow
                constexpr int sizes[][2] = {{80, 25}, {120, 40}, {80, 24}, {79, 25}, {80, 23},
                                            {20, 5},  {80, 20},  {80, 2},  {80, 1},  {80, 5}};
                const auto& new_size = sizes[input.ConsumeIntegralInRange(0, 9)];
                renderer.set_terminal_size(new_size[0], new_size[1]);
                // A terminal told its own size again (a SIGWINCH without a
                // change) keeps what it shows.
                if (new_size[0] == columns && new_size[1] == rows) break;
                columns = new_size[0];
                rows = new_size[1];
                fits = columns >= screen_width;
                terminal.resize(fits ? rows : screen_rows);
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
    std::string bytes;
    renderer.append_emergency_restore(screen, bytes);
    require(bytes.size() <= renderer.largest_output(), "no restore sends more than the host reserves");
    emergency.feed(bytes);
    require(emergency.whole_scroll_region() && emergency.autowrap() && emergency.cursor_visible(),
            "the emergency restore hands back the whole scroll region, autowrap and the cursor");
    bytes.clear();
    renderer.append_restore(screen, bytes);
    require(bytes.size() <= renderer.largest_output(), "no restore sends more than the host reserves");
    terminal.feed(bytes);
    require(terminal.whole_scroll_region(), "the terminal is handed back with the whole scroll region");
    require(terminal.autowrap(), "the terminal is handed back with autowrap on");
    require(terminal.cursor_visible(), "the terminal is handed back with the cursor shown");
    // On a terminal too narrow the screen's text is left instead, as the
    // terminal wraps it.
    if (fits) {
        const ShownView view = expected_view(screen, terminal.rows());
        require(terminal.row() == screen.cursor_row() - view.top + 1 && terminal.column() == screen.cursor_column(),
                "the cursor is handed back where the output ended");
    }
    return 0;
}
