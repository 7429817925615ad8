#include "calculator/calculator.hpp"

#include <string>

#include "calculator/call_sites.hpp"
#include "calculator/checked_math.hpp"
#include "calculator/digit_display.hpp"
#include "calculator/evaluation_request.hpp"
#include "calculator/fixed_values.hpp"
#include "console/clock.hpp"
#include "console/double_array.hpp"
#include "console/entries.hpp"
#include "console/host.hpp"
#include "console/runtime.hpp"
#include "console/texts.hpp"

namespace calcola {
namespace {

using enum LineEnd;

constexpr double seconds_per_day = 86400;

static_assert(fixed::request_limit == 50000, "the refusal names the limit");

// Asks for N until it is below the limit; the refusal stays on screen.
double ask_decimals(Runtime& runtime) {
    Console& console = runtime.console;
    for (;;) {
        const double requested = input_number(runtime, text::decimals_prompt, call_site::ask_decimals);
        if (compare_numbers(requested, fixed::request_limit) == Comparison::less) return requested;
        console.print_text(text::too_large, continue_line);
        console.print_text(text::retype, end_line);
    }
}

// Above the threshold the paged display is offered; below it the digits
// scroll, as an empty answer has them.
std::string ask_display_mode(Runtime& runtime, double requested) {
    if (compare_numbers(requested, fixed::offer_threshold) != Comparison::greater) return {};
    Console& console = runtime.console;
    console.print_text(text::offer_paged, end_line);
    console.print_text(text::offer_scroll, end_line);
    std::string answer = input_text(runtime, text::display_prompt, call_site::ask_display_mode);
    console.print_text(text::please_wait, end_line);
    return answer;
}

// Element 1 of the digit array, where the evaluation starts from X = 1.
void set_integer_part(Runtime& runtime, DoubleArray& digits) {
    if (!digits.contains(1)) {
        runtime.termination.raise_error(error_code::subscript_out_of_range, call_site::set_integer_part);
    }
    digits[1] = 1;
}

// The digit array is had as soon as the request's sizes are known, before
// the evaluation's workers take their stacks: under a memory limit the
// evaluation then runs on fewer threads, rather than the array finding no
// storage. What went wrong is reported where the run creates the array.
struct PreparedDigitArray {
    Int16 upper_bound;
    ArrayCreation creation;
};

PreparedDigitArray prepare_digit_array(Host& host, double group_count) {
    const Int16 upper_bound = to_int16(group_count + 1);
    if (upper_bound.error != 0) return {upper_bound, {}};
    return {upper_bound, create_array(host, upper_bound.value, 0)};
}

DoubleArray create_digit_array(Runtime& runtime, PreparedDigitArray& prepared) {
    Termination& termination = runtime.termination;
    if (prepared.upper_bound.error != 0)
        termination.raise_error(prepared.upper_bound.error, call_site::array_upper_bound);
    if (prepared.creation.error != 0) termination.raise_error(prepared.creation.error, call_site::create_digit_array);
    return std::move(prepared.creation.array);
}

void show_title(Console& console) {
    console.clear_screen();
    console.print_text("", end_line);
    console.print_text(text::title, end_line);
    console.print_text("", end_line);
}

// Everything so far is on the terminal before the long computation; the
// time is measured from here. Returns the clock's reading.
double start_computation(Runtime& runtime) {
    Console& console = runtime.console;
    console.print_text("", end_line);
    console.print_text("", end_line);
    console.present();
    return clock_seconds(runtime.host);
}

// The header, then each group as the evaluation makes it final; every
// element is final once the display is done.
void show_digits(Runtime& runtime, double requested, DoubleArray& digits, double groups,
                 const std::string& display_mode, EvaluationTail& evaluation) {
    Console& console = runtime.console;
    console.print_text("", end_line);
    console.print_text(text::header_start, continue_line);
    console.print_number(requested, continue_line);
    console.print_text(text::header_end, end_line);
    console.print_text("", end_line);
    display_digits(runtime, digits, static_cast<int>(groups), display_mode, &evaluation);
    evaluation.finish();
}

void show_exact_decimals(Runtime& runtime, double groups) {
    Console& console = runtime.console;
    const CheckedMath count(runtime.termination, call_site::exact_decimal_count);
    const double exact_decimals = count.product(count.difference(groups, 2), fixed::group_width);
    console.print_text("", end_line);
    console.print_text("", end_line);
    console.print_text(text::count_label, continue_line);
    console.print_number(exact_decimals, end_line);
}

void show_elapsed_time(Runtime& runtime, double start_reading) {
    Console& console = runtime.console;
    const CheckedMath elapsed(runtime.termination, call_site::elapsed_time);
    double elapsed_seconds = elapsed.difference(clock_seconds(runtime.host), start_reading);
    // The clock falls back to 0 at midnight; the run cannot last a day.
    if (elapsed_seconds < 0) elapsed_seconds = elapsed.sum(elapsed_seconds, seconds_per_day);
    console.print_text("", end_line);
    console.print_text(text::time_label, continue_line);
    console.print_number(elapsed_seconds, continue_line);
    console.print_text(text::seconds_unit, end_line);
    console.print_text(text::rule, end_line);
}

[[noreturn]] void wait_to_exit(Runtime& runtime) {
    runtime.console.print_text("", end_line);
    runtime.console.print_text(text::exit_prompt, end_line);
    wait_for_key(runtime);
    runtime.termination.end_program();
}

}  // namespace

void run_calculator(Runtime& runtime, ComputeServices& compute) {
    show_title(runtime.console);
    const double requested = ask_decimals(runtime);
    // The sizes are known as soon as the request is: for a large one the
    // evaluation's workers come up while the rest of the dialogue runs.
    EvaluationRequest evaluation_request(requested);
    PreparedDigitArray prepared_digits = prepare_digit_array(runtime.host, evaluation_request.groups());
    evaluation_request.prepare(compute);
    const std::string display_mode = ask_display_mode(runtime, requested);
    const double start_reading = start_computation(runtime);

    DoubleArray digits = create_digit_array(runtime, prepared_digits);
    set_integer_part(runtime, digits);
    // With threads the last stages may still run: the display shows each
    // group once it is final.
    EvaluationTail evaluation = evaluation_request.evaluate(digits.elements(), compute);
    show_digits(runtime, requested, digits, evaluation_request.groups(), display_mode, evaluation);
    show_exact_decimals(runtime, evaluation_request.groups());
    show_elapsed_time(runtime, start_reading);
    wait_to_exit(runtime);
}

int run_program(Host& host, ComputeServices& compute) {
    Runtime runtime(host, call_site::run_time_storage);
    // A host that can end the process ends it from the closing steps, and
    // nothing is thrown; only a test device comes back here.
    try {
        run_calculator(runtime, compute);
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
}

}  // namespace calcola
