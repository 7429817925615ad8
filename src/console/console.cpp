/*
 * Turns print items into characters on the screen model or bytes for the host, according to the
 * mode given at construction. Printed text first passes the fit rule, then goes out in one piece
 * where that has the same effect as byte by byte, and otherwise through put_char, which handles
 * the carriage return. Each path must keep the column right, because the next fit decision reads
 * it: the model's own counter in screen mode, stream_column_ in stream mode.
 */
#include "console/console.hpp"

#include <algorithm>

#include "console/host.hpp"
#include "console/number_text.hpp"

namespace calcola {
namespace {
constexpr std::uint8_t carriage_return = 13;
constexpr std::string_view stream_line_end = "\r\n";
}  // namespace

void Console::put_char(std::uint8_t byte) {
    if (mode_ == OutputMode::stream) {
        if (byte == carriage_return) {
            host_.write_output(stream_line_end);
            stream_column_ = 1;
        } else {
            const char raw = static_cast<char>(byte);
            host_.write_output(std::string_view(&raw, 1));
            stream_column_ = std::min(stream_column_ + 1, 0xFFFF);
        }
        return;
    }
    // The host is called before newline or put alters the model, so it still sees the row being
    // left.
    if (byte == carriage_return || screen_.column_counter() == row_full) host_.leaving_row(screen_);
    if (byte == carriage_return) {
        screen_.newline();
    } else {
        screen_.put(byte);
    }
}

void Console::newline() { put_char(carriage_return); }

// The fit rule: an item that would not fit in what is left of a row that
// already holds characters starts on the next one.
bool Console::starts_next_row(std::size_t item_length) const {
    const int column = mode_ == OutputMode::stream ? stream_column_ : screen_.column_counter();
    const long characters_on_row = column - 1;
    // Column 1 means an empty row, where even an overlong item stays. With 80 columns and column
    // 75, 74 characters are there: an item of 6 stays, one of 7 moves. Past the width the
    // remainder is negative, so the comparison must be signed.
    return characters_on_row > 0 && static_cast<long>(item_length) > screen_width - characters_on_row;
}

void Console::apply_fit_rule(std::size_t item_length) {
    if (starts_next_row(item_length)) newline();
}

void Console::write_text(std::string_view text) {
    if (mode_ == OutputMode::stream) {
        // Only the carriage return is special in stream mode.
        if (text.find(static_cast<char>(carriage_return)) == std::string_view::npos) {
            host_.write_output(text);
            advance_stream_column(text.size());
            return;
        }
        put_bytes(text);
        return;
    }
    const bool fits_in_row =
        screen_.column_counter() != row_full && static_cast<int>(text.size()) <= row_full - screen_.column_counter();
    // The cast matters where char is signed: bytes from 128 up would otherwise compare as negative
    // and miss the fast path.
    const bool all_printable =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 32; });
    if (fits_in_row && all_printable) {
        screen_.put_run(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
    } else {
        put_bytes(text);
    }
}

void Console::put_bytes(std::string_view bytes) {
    for (const char c : bytes) put_char(static_cast<std::uint8_t>(c));
}

void Console::put_entry(std::string_view text) {
    host_.write_entry(text);
    advance_stream_column(text.size());
}

void Console::advance_stream_column(std::size_t count) {
    // The cap is applied before narrowing, so a long text cannot overflow the int.
    stream_column_ = static_cast<int>(std::min<std::size_t>(stream_column_ + count, 0xFFFF));
}

void Console::print_text(std::string_view text, LineEnd end) {
    apply_fit_rule(text.size());
    write_text(text);
    if (end == LineEnd::end_line) newline();
}

void Console::print_number(double value, LineEnd end) {
    char item[number_text_capacity + 1];
    std::size_t length = write_number_text(value, item);
    // The trailing blank belongs to the item, so the fit rule counts it: five characters of number
    // need six columns.
    item[length++] = ' ';
    print_text(std::string_view(item, length), end);
}

void Console::print_spaces(int count) {
    // Whole rows drop out: 85 gives 5 blanks, 80 or a negative count none.
    const int blanks = (count > 0 ? count : 0) % screen_width;
    for (int i = 0; i < blanks; ++i) put_char(blank);
}

void Console::print_items(std::string_view items, std::size_t item_length) {
    // A zero length would never advance the loops.
    if (item_length == 0) return;
    if (mode_ != OutputMode::stream || item_length > screen_width ||
        items.find(static_cast<char>(carriage_return)) != std::string_view::npos) {
        print_items_one_by_one(items, item_length);
        return;
    }
    // What came so far of a row (at most 80 bytes), its line end, and the
    // next item with its blank; handed to the host whenever it passes a row.
    char row[screen_width + stream_line_end.size() + screen_width + 1];
    // At most 80 bytes remain here between rounds; a line end, an item and its blank add up to 2 +
    // 80 + 1, which exactly fills the 163 bytes.
    std::size_t used = 0;
    for (std::size_t at = 0; at < items.size(); at += item_length) {
        const std::string_view item = items.substr(at, item_length);
        if (starts_next_row(item.size())) {
            stream_line_end.copy(row + used, stream_line_end.size());
            used += stream_line_end.size();
            stream_column_ = 1;
        }
        item.copy(row + used, item.size());
        used += item.size();
        row[used++] = static_cast<char>(blank);
        advance_stream_column(item.size() + 1);
        if (used > screen_width) {
            host_.write_output(std::string_view(row, used));
            used = 0;
        }
    }
    if (used > 0) host_.write_output(std::string_view(row, used));
}

void Console::print_items_one_by_one(std::string_view items, std::size_t item_length) {
    for (std::size_t at = 0; at < items.size(); at += item_length) {
        print_text(items.substr(at, item_length), LineEnd::continue_line);
        print_spaces(1);
    }
}

// stream_column_ keeps its value, as standard output has not moved.
void Console::clear_screen() {
    // Nothing goes to standard output in stream mode; the model is cleared
    // either way, so that an echo on the terminal starts on a clean screen.
    screen_.clear();
}

void Console::ring_bell() { host_.write_output("\a"); }

void Console::present() { host_.present(screen_); }

}  // namespace calcola
