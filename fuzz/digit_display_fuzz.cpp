// The display of the digit array with any values in it: negative, huge,
// fractional, infinite, NaN, subnormal, and any number of groups, on the
// screen and on a redirected standard output, paged or not. Whatever the
// elements hold, standard output gets only printable bytes and CR LF, the
// cursor stays on the screen, and the display ends or reports an error with
// status 0. When every group shown is a whole number of seven digits or
// fewer, the display is held against its text written out independently and
// laid out by a small model of the fit rule and the deferred wrap: on
// standard output byte for byte, on the screen cell for cell, with the
// pauses after every 350th group index.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/digit_display.hpp"
#include "console/double_array.hpp"
#include "console/runtime.hpp"
#include "invariant.hpp"
#include "scripted/scripted_host.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

double any_double(FuzzedDataProvider& input) {
    const auto bits = input.ConsumeIntegral<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr std::string_view pause_message = "per vedere il successivo gruppo di cifre premere tasto Invio";

// The console's layout rules and nothing else: the fit rule before a text,
// the deferred wrap at column 80 on the screen, no wrap on a stream.
class LayoutModel {
  public:
    explicit LayoutModel(bool on_screen) : on_screen_(on_screen) {}

    void text(std::string_view item) {
        const int used = counter_ - 1;
        if (used > 0 && static_cast<int>(item.size()) > screen_width - used) newline();
        for (const char c : item) put(c);
    }
    void spaces(int count) {
        for (int i = 0; i < count; ++i) put(' ');
    }
    void newline() {
        if (on_screen_) {
            rows_.emplace_back();
        } else {
            stream_ += "\r\n";
        }
        counter_ = 1;
    }

    const std::string& stream() const { return stream_; }
    // The model's rows as the 24-row window shows them, the last at the bottom.
    void check_screen(const Screen& screen) const {
        const std::size_t shown = std::min<std::size_t>(rows_.size(), window_rows);
        const std::size_t first = rows_.size() - shown;
        for (std::size_t r = 0; r < shown; ++r) {
            std::string row = rows_[first + r];
            row.resize(screen_width, ' ');
            for (int column = 1; column <= screen_width; ++column) {
                require(screen.cell(static_cast<int>(r) + 1, column) == static_cast<std::uint8_t>(row[column - 1]),
                        "the screen shows the digits laid out by the fit rule and the deferred wrap");
            }
        }
        require(screen.cursor_row() == static_cast<int>(shown) && screen.column_counter() == counter_,
                "the display leaves the cursor where the layout ends");
    }

  private:
    void put(char c) {
        if (on_screen_ && counter_ == row_full) newline();
        if (on_screen_) {
            rows_.back() += c;
        } else {
            stream_ += c;
        }
        ++counter_;
    }

    bool on_screen_;
    std::vector<std::string> rows_{1};
    std::string stream_;
    int counter_ = 1;
};

bool shown_groups_whole(DoubleArray& digits, int element_count, int group_count) {
    if (element_count < 3 || group_count - 1 >= element_count) return false;
    for (int i = 2; i <= std::max(2, group_count - 1); ++i) {
        const double group = digits[i];
        if (!(group >= 0 && group <= 9'999'999 && group == static_cast<double>(static_cast<long>(group)))) return false;
    }
    return true;
}

// What the display writes for whole groups, item by item.
void lay_out_display(LayoutModel& layout, DoubleArray& digits, int group_count, bool paged) {
    char text[16];
    std::snprintf(text, sizeof text, " %ld", static_cast<long>(digits[2]));
    layout.text("  e = 2.");
    layout.spaces(7 - static_cast<int>(std::strlen(text)));
    layout.text(text);
    layout.spaces(1);
    for (int i = 3; i <= group_count - 1; ++i) {
        std::snprintf(text, sizeof text, "%07ld", static_cast<long>(digits[i]));
        layout.text(text);
        layout.spaces(1);
        if (paged && i % 350 == 0) {
            layout.text(pause_message);
            layout.newline();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool on_screen = input.ConsumeBool();
    const bool paged = input.ConsumeBool();
    // The array holds indices 0 .. its size - 1; the display is asked for
    // groups up to group_count - 1, which may lie past its end.
    const int element_count = input.ConsumeIntegralInRange(0, 800);
    const int group_count = input.ConsumeIntegralInRange(-2, 802);

    ScriptedHost host(false, on_screen);
    host.feed_input(std::string(4, 'k'));  // keys for the first pauses, then the end of input
    CStorage<double> block = allocate_zeroed<double>(static_cast<std::size_t>(element_count));
    for (int i = 0; i < element_count && input.remaining_bytes() >= sizeof(std::uint64_t); ++i) {
        block[static_cast<std::size_t>(i)] =
            input.ConsumeBool() ? any_double(input) : input.ConsumeIntegralInRange(0, 9'999'999);
    }
    DoubleArray digits(std::move(block), 0, element_count);

    Runtime runtime(host);
    try {
        display_digits(runtime, digits, group_count, paged ? "123" : "");
    } catch (const ProgramEnd& end) {
        require(end.exit_status == 0, "every ending has status 0");
    }
    const Screen& screen = runtime.console.screen();
    if (shown_groups_whole(digits, element_count, group_count)) {
        LayoutModel layout(on_screen);
        lay_out_display(layout, digits, group_count, paged);
        if (on_screen) {
            layout.check_screen(screen);
        } else {
            require(host.output() == layout.stream(), "standard output gets the display's text byte for byte");
        }
    }
    require(screen.cursor_row() >= 1 && screen.cursor_row() <= window_rows, "the cursor stays in the text window");
    for (std::size_t i = 0; i < host.output().size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(host.output()[i]);
        const bool line_end = (byte == '\r' && i + 1 < host.output().size() && host.output()[i + 1] == '\n') ||
                              (byte == '\n' && i > 0 && host.output()[i - 1] == '\r');
        require(line_end || (byte >= 32 && byte < 127), "digits reach standard output as printable bytes only");
    }
    return 0;
}
