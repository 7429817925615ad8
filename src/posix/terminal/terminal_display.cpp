/*
 * Passes each call on to the screen renderer or the line echo, whichever the variant holds. While
 * it holds neither, calls append nothing and queries answer zero or false. One of the choosing
 * calls therefore has to come before start and render. The glyphs for plain lines sit outside the
 * variant, so they can stand beside an echo or alone.
 */
#include "posix/terminal/terminal_display.hpp"

#include <utility>

namespace calcola {

void TerminalDisplay::draw_screen(GlyphTable glyphs, TerminalModes modes, NarrowNotice notice) {
    // Building in place destroys what the variant held, along with its drawing state.
    shown_.emplace<TerminalRenderer>(std::move(glyphs), std::move(modes), notice);
}

void TerminalDisplay::write_plain_lines(GlyphTable line_glyphs) {
    // The variant stays empty, so render appends nothing here; line_glyphs() turning non-null is
    // the only sign of this choice.
    line_glyphs_ = std::make_unique<const GlyphTable>(std::move(line_glyphs));
}

void TerminalDisplay::echo_entries(GlyphTable glyphs, TerminalModes modes, std::optional<GlyphTable> line_glyphs) {
    shown_.emplace<LineEcho>(std::move(glyphs), std::move(modes));
    // Without a table the pointer keeps its value, null on a fresh object.
    if (line_glyphs) line_glyphs_ = std::make_unique<const GlyphTable>(std::move(*line_glyphs));
}

std::size_t TerminalDisplay::largest_output() const {
    if (const auto* renderer = std::get_if<TerminalRenderer>(&shown_)) return renderer->largest_output();
    if (const auto* echo = std::get_if<LineEcho>(&shown_)) return echo->largest_output();
    // Plain lines alone also give zero: their bytes are not counted here.
    return 0;
}

void TerminalDisplay::start(std::string& out) {
    if (auto* renderer = std::get_if<TerminalRenderer>(&shown_)) renderer->start(out);
    if (auto* echo = std::get_if<LineEcho>(&shown_)) echo->start(out);
}

// An echo on its line does not mind the size.
void TerminalDisplay::set_terminal_size(int columns, int rows) {
    if (auto* renderer = std::get_if<TerminalRenderer>(&shown_)) renderer->set_terminal_size(columns, rows);
}

void TerminalDisplay::render(const Screen& screen, std::string& out) {
    if (auto* renderer = std::get_if<TerminalRenderer>(&shown_)) renderer->render(screen, out);
    if (auto* echo = std::get_if<LineEcho>(&shown_)) echo->render(screen, out);
}

bool TerminalDisplay::would_lose_rows(const Screen& screen) const {
    const auto* renderer = std::get_if<TerminalRenderer>(&shown_);
    // An echo answers false, as an empty display does.
    return renderer != nullptr && renderer->would_lose_rows(screen);
}

void TerminalDisplay::append_erase(std::string& out) {
    if (auto* echo = std::get_if<LineEcho>(&shown_)) echo->append_erase(out);
}

void TerminalDisplay::append_kept(std::string& out) {
    if (auto* echo = std::get_if<LineEcho>(&shown_)) echo->append_kept(out);
}

// Without an echo nothing of the text is shown.
std::size_t TerminalDisplay::append_entered(std::string_view text, std::string& out) {
    auto* echo = std::get_if<LineEcho>(&shown_);
    return echo != nullptr ? echo->append_entered(text, out) : 0;
}

void TerminalDisplay::append_restore(const Screen& last, std::string& out) const {
    if (const auto* renderer = std::get_if<TerminalRenderer>(&shown_)) renderer->append_restore(last, out);
    // The echo restores without the last screen; only the renderer needs it.
    if (const auto* echo = std::get_if<LineEcho>(&shown_)) echo->append_restore(out);
}

// Being const, this leaves the choice in place, so start and render can go on with it after a
// stop.
void TerminalDisplay::append_emergency_restore(const Screen& last, std::string& out) const {
    if (const auto* renderer = std::get_if<TerminalRenderer>(&shown_)) renderer->append_emergency_restore(last, out);
    if (const auto* echo = std::get_if<LineEcho>(&shown_)) echo->append_emergency_restore(out);
}

}  // namespace calcola
