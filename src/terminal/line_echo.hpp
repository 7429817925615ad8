#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen.hpp"
#include "terminal/glyph_table.hpp"
#include "terminal/terminal_modes.hpp"

namespace calcola {

// The entry being typed, shown on a terminal that the program does not draw
// its screen on: one without cursor addressing, or one whose standard
// output goes elsewhere (a file, a pipe). The entry that the line editor
// marks on the screen model is shown as a line of its own where the
// terminal's cursor stands, kept up to date by retyping and by BS (and BS,
// blank, BS where it got shorter): no escape sequence. The function-key
// legend, which such a terminal cannot show, rings the bell instead. Pure:
// it only appends bytes, never more than largest_output() at a call.
class LineEcho {
  public:
    LineEcho(GlyphTable glyphs, TerminalModes modes);

    // Taking the terminal, at the start and after a stop: the keyboard's
    // modes set (terminal_modes.hpp); the line the cursor stands on is not
    // known, so the entry is echoed afresh.
    void start(std::string& out);
    // The echo brought up to date with the entry that `screen` marks.
    void render(const Screen& screen, std::string& out);
    // Output is about to reach the terminal's line: the echo is taken off
    // it, the cursor back where the echo began, and the entry it showed is
    // not echoed again (the output holds it, or the break that ended it).
    void append_erase(std::string& out);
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

    void move_back(std::size_t count, std::string& out) const;
    void retype(const std::uint8_t* cells, std::size_t count, std::string& out) const;

    GlyphTable glyphs_;
    TerminalModes modes_;
    Cells echoed_{};
    std::size_t echoed_length_ = 0;
    std::size_t echo_cursor_ = 0;  // where the terminal's cursor stands in the echo
    std::uint64_t entry_ = 0;      // the number of the entry echoed
    std::uint64_t sealed_ = 0;     // entries up to this number are echoed no more
    bool legend_on_ = false;
};

}  // namespace calcola
