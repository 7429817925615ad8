#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.hpp"
#include "terminal/glyph_table.hpp"
#include "terminal/terminal_modes.hpp"

namespace calcola {

// The entry being typed, shown on a terminal that the program does not draw
// its screen on: one without cursor addressing, or one whose standard
// output goes elsewhere (a file, a pipe). The entry that the line editor
// marks on the screen model is shown as a line of its own where the
// terminal's cursor stands, kept up to date with the fewest bytes that BS
// and retyping allow: what is typed at the end is typed once, and only a
// change before the end (a cursor move, an insertion, a deletion) moves
// back over it. No escape sequence. The function-key legend, which such a
// terminal cannot show, rings the bell instead. Pure: it only appends bytes,
// never more than largest_output() at a call.
class LineEcho {
  public:
    LineEcho(GlyphTable glyphs, TerminalModes modes);

    // Taking the terminal, at the start and after a stop: the keyboard's
    // modes set (terminal_modes.hpp); the line the cursor stands on is not
    // known, so the entry is echoed afresh.
    void start(std::string& out);
    // The echo brought up to date with the entry that `screen` marks.
    void render(const Screen& screen, std::string& out);

    // When output is about to reach the terminal the echo ends, one of
    // three ways; the entry it showed is echoed no more.
    //
    // The output goes elsewhere and comes back, if at all, from where the
    // echo began (a file, a pipe): the echo is taken off the line, the
    // cursor back where it began.
    void append_erase(std::string& out);
    // The output is written on the echo's own line (standard output is this
    // terminal): the echo stays, the cursor at its end, and the output
    // follows it, as it follows the entry on a screen.
    void append_kept(std::string& out);
    // The same, for the output that writes the entry `text` once more (Enter
    // has ended it): the echo is made that text, the cursor at its end, so
    // that the output need not type it again. The number of bytes of `text`
    // now shown, from its start: all but what an echo cannot hold.
    std::size_t append_entered(std::string_view text, std::string& out);

    // Handing the terminal back: the modes undone; the echo stays.
    void append_restore(std::string& out) const;
    // What a fatal signal or a stop sends: the same, and a fresh line when
    // an echo stands on this one.
    void append_emergency_restore(std::string& out) const;
    std::size_t largest_output() const;

  private:
    // An entry holds at most 255 bytes, and the blank that the cursor may
    // stand on after them.
    static constexpr std::size_t longest_echo = 256;
    using Cells = std::array<std::uint8_t, longest_echo>;
    // The echo as it is wanted, or as the terminal shows it: its cells from
    // the entry's start, and where the cursor stands among them.
    struct EchoLine {
        Cells cells{};
        std::size_t length = 0;
        std::size_t cursor = 0;
    };

    static std::uint8_t cell_of(const EchoLine& line, std::size_t index);
    void note_legend(const Screen& screen, std::string& out);
    bool follows_entry(const Screen& screen);
    EchoLine wanted_line(const Screen& screen) const;
    void redraw(const EchoLine& wanted, std::string& out);
    void move_cursor(std::size_t from, std::size_t to, const EchoLine& line, std::string& out) const;
    void type_cells(const EchoLine& line, std::size_t from, std::size_t to, std::string& out) const;
    void seal();

    GlyphTable glyphs_;
    TerminalModes modes_;
    EchoLine shown_;
    std::uint64_t entry_ = 0;   // the number of the entry echoed
    std::uint64_t sealed_ = 0;  // entries up to this number are echoed no more
    bool legend_on_ = false;
};

}  // namespace calcola
