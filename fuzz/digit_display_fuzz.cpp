// The display of the digit array with any values in it: negative, huge,
// fractional, infinite, NaN, subnormal, and any number of groups, on the
// screen and on a redirected standard output, paged or not. Whatever the
// elements hold, standard output gets only printable bytes and CR LF, the
// cursor stays on the screen, and the display ends or reports an error with
// status 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "calculator/digit_display.hpp"
#include "console/double_array.hpp"
#include "console/runtime.hpp"
#include "host/scripted_host.hpp"
#include "invariant.hpp"

namespace {

using calcola::fuzz::require;
using namespace calcola;

double any_double(FuzzedDataProvider& input) {
    const auto bits = input.ConsumeIntegral<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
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
        block[static_cast<std::size_t>(i)] = input.ConsumeBool() ? any_double(input)
                                                                  : input.ConsumeIntegralInRange(0, 9'999'999);
    }
    DoubleArray digits(std::move(block), 0, element_count);

    Runtime runtime(host);
    try {
        display_digits(runtime, digits, group_count, paged ? "123" : "");
    } catch (const ProgramEnd& end) {
        require(end.exit_status == 0, "every ending has status 0");
    }
    const Screen& screen = runtime.console.screen();
    require(screen.cursor_row() >= 1 && screen.cursor_row() <= window_rows, "the cursor stays in the text window");
    for (std::size_t i = 0; i < host.output().size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(host.output()[i]);
        const bool line_end = (byte == '\r' && i + 1 < host.output().size() && host.output()[i + 1] == '\n') ||
                              (byte == '\n' && i > 0 && host.output()[i - 1] == '\r');
        require(line_end || (byte >= 32 && byte < 127), "digits reach standard output as printable bytes only");
    }
    return 0;
}
