#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen.hpp"

namespace calcola {

class Host;

enum class OutputMode { screen, stream };
enum class LineEnd { continue_line, end_line };

// The output side of the console: the print items of the calculator's
// lines, with the fit rule, over the screen model (screen mode) or standard
// output as bytes (stream mode). The screen model stays in place in stream
// mode, for the echo of typed keys when the keyboard is the console.
class Console {
  public:
    Console(Host& host, OutputMode mode) : host_(host), mode_(mode) {}

    OutputMode mode() const { return mode_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    int stream_column() const { return stream_column_; }

    void put_char(std::uint8_t byte);
    void newline();
    void print_text(std::string_view text, LineEnd end);
    void print_number(double value, LineEnd end);
    void print_spaces(int count);
    // Items of `item_length` bytes each, one after the other in `items`,
    // each followed by one blank: as print_text(item, continue_line) and
    // print_spaces(1) for each in turn. In stream mode the bytes reach the
    // host a row at a time instead of two writes an item.
    void print_items(std::string_view items, std::size_t item_length);
    void clear_screen();

    // Bytes put one by one, as put_char puts them, with no fit rule.
    void put_bytes(std::string_view bytes);
    // Stream mode: the text of the entry that Enter ended, put as put_bytes
    // puts it (it holds no carriage return).
    void put_entry(std::string_view text);
    // The bell: the byte 7 straight to standard output, outside any counter.
    void ring_bell();
    // Lets the screen device catch up with everything written so far.
    void present();

  private:
    bool starts_next_row(std::size_t item_length) const;
    void apply_fit_rule(std::size_t item_length);
    void write_text(std::string_view text);
    void advance_stream_column(std::size_t count);
    void print_items_one_by_one(std::string_view items, std::size_t item_length);

    Host& host_;
    OutputMode mode_;
    Screen screen_;
    int stream_column_ = 1;  // can pass 81: rows are never wrapped in stream mode
};

}  // namespace calcola
