#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/screen.hpp"
#include "console/texts.hpp"
#include "terminal/glyph_table.hpp"
#include "terminal/line_echo.hpp"
#include "terminal/narrow_notice.hpp"
#include "terminal/terminal_renderer.hpp"

namespace calcola {

// The notice of a terminal too narrow for the screen, in the program's words.
inline NarrowNotice narrow_terminal_notice() {
    return {text::narrow_terminal, text::narrow_terminal_shortest, text::narrow_terminal_sign};
}

// What the POSIX host shows the run on at a terminal, one object for the
// host's whole life: nothing until the terminal is taken, when one of the
// three choices below is made, once. The screen model drawn (a terminal that
// can place its cursor), or plain lines (standard output a terminal that
// cannot, its bytes written as their glyphs), or the entry being typed
// echoed on its line where the keyboard is a terminal and the screen is not
// drawn, beside the plain lines of an output that is a terminal all the
// same. Pure: every call only appends bytes, never more than
// largest_output() at once.
class TerminalDisplay {
  public:
    TerminalDisplay() = default;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    void draw_screen(GlyphTable glyphs, TerminalModes modes, NarrowNotice notice);
    void write_plain_lines(GlyphTable line_glyphs);
    void echo_entries(GlyphTable glyphs, TerminalModes modes, std::optional<GlyphTable> line_glyphs);

    // Whether the screen is drawn (it then follows the terminal's size), and
    // whether anything of the screen model is shown (drawn or echoed).
    bool draws_screen() const { return std::holds_alternative<TerminalRenderer>(shown_); }
    bool shows_screen_model() const { return !std::holds_alternative<std::monostate>(shown_); }
    // The glyphs that standard output's bytes are written as, when it is a
    // terminal that cannot place its cursor; null otherwise.
    const GlyphTable* line_glyphs() const { return line_glyphs_.get(); }
    std::size_t largest_output() const;

    // The terminal's modes for the run, at the start and again after a stop.
    void start(std::string& out);
    void set_terminal_size(int columns, int rows);
    void render(const Screen& screen, std::string& out);
    // Whether rows of `screen` not yet drawn would leave the terminal's top
    // for good (TerminalRenderer::would_lose_rows).
    bool would_lose_rows(const Screen& screen) const;
    // Output other than the bell is about to land where the echo stands:
    // the echo ends, taken off its line (append_erase) or kept there, the
    // output following it (append_kept, append_entered: LineEcho).
    bool echoes() const { return std::holds_alternative<LineEcho>(shown_); }
    void append_erase(std::string& out);
    void append_kept(std::string& out);
    std::size_t append_entered(std::string_view text, std::string& out);
    // Handing the terminal back, by the ending or by a fatal signal or stop,
    // `last` being the screen model last shown.
    void append_restore(const Screen& last, std::string& out) const;
    void append_emergency_restore(const Screen& last, std::string& out) const;

  private:
    std::variant<std::monostate, TerminalRenderer, LineEcho> shown_;
    // Held apart, so that the object as it starts (nothing shown) is written
    // at one place only: its end, where the variant keeps its choice.
    std::unique_ptr<const GlyphTable> line_glyphs_;
};

}  // namespace calcola
