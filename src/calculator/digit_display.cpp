#include "calculator/digit_display.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "calculator/call_sites.hpp"
#include "calculator/checked_math.hpp"
#include "calculator/evaluation/fast_spigot.hpp"
#include "calculator/fixed_values.hpp"
#include "console/double_array.hpp"
#include "console/keyboard.hpp"
#include "console/number_text.hpp"
#include "console/runtime.hpp"
#include "console/texts.hpp"

namespace calcola {
namespace {

// The contract speaks of seven digits, of every 350th group index and of
// the answer "123".
static_assert(fixed::group_width == 7 && fixed::page_groups == 350 && fixed::paged_answer == "123",
              "the display's contract");

// The elements as the display reads them: the report "Subscript out of
// range" located at the call when the array has no such element, and each
// element once the evaluation, if it is still in flight, has made it final.
class ShownElements {
  public:
    ShownElements(Runtime& runtime, DoubleArray& digits, const EvaluationTail* evaluation)
        : runtime_(runtime), digits_(digits), evaluation_(evaluation) {}

    double at(int index, CodeLocation where) {
        if (!digits_.contains(index)) runtime_.termination.raise_error(error_code::subscript_out_of_range, where);
        if (evaluation_ != nullptr && index > final_) final_ = evaluation_->wait_until_final(index);
        return digits_[index];
    }

  private:
    Runtime& runtime_;
    DoubleArray& digits_;
    const EvaluationTail* evaluation_;
    int final_ = 0;  // the highest index known final
};

// Texts are built in buffers of the caller's: showing the digits takes no
// storage, so it cannot run out of memory.
struct GroupText {
    char bytes[fixed::group_width + number_text_capacity];
    std::size_t length = 0;
    std::string_view view() const { return {bytes, length}; }
};

// A group as exactly group_width digits, zeros in front: the number text
// of the group without its sign position, filled on the left with "0".
GroupText padded_number_text(double group) {
    char text[number_text_capacity];
    const std::size_t length = write_number_text(group, text);
    const std::string_view digits(text + 1, length - 1);  // past the sign position
    constexpr std::size_t width = fixed::group_width;
    GroupText padded;
    const std::size_t zeros = digits.size() < width ? width - digits.size() : 0;
    std::memset(padded.bytes, '0', zeros);
    std::memcpy(padded.bytes + zeros, digits.data(), digits.size());
    padded.length = zeros + digits.size();
    return padded;
}

// The same text, digit by digit, for every group that the evaluation leaves:
// a whole number from 0 to 10^7 − 1, whose number text is its decimal
// digits. Anything else takes the number text itself.
GroupText group_text(double group) {
    if (!(group >= 0 && group < fixed::group_base)) return padded_number_text(group);
    auto value = static_cast<std::uint32_t>(group);
    if (static_cast<double>(value) != group) return padded_number_text(group);
    GroupText text;
    for (int place = fixed::group_width - 1; place >= 0; --place) {
        text.bytes[place] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.length = fixed::group_width;
    return text;
}

// Groups gathered, each with its blank after it, and printed a run at a
// time (Console::print_items): the same bytes as printed one by one, with
// two calls into the host a row instead of two a group.
class GroupRun {
  public:
    explicit GroupRun(Console& console) : console_(console) {}
    GroupRun(const GroupRun&) = delete;
    GroupRun& operator=(const GroupRun&) = delete;

    void add(const GroupText& group) {
        if (group.length != fixed::group_width) {  // a text of its own length: as it comes
            print();
            console_.print_items(group.view(), group.length);
            return;
        }
        if (used_ + fixed::group_width > sizeof bytes_) print();
        std::memcpy(bytes_ + used_, group.bytes, fixed::group_width);
        used_ += fixed::group_width;
    }

    void print() {
        console_.print_items(std::string_view(bytes_, used_), fixed::group_width);
        used_ = 0;
    }

  private:
    Console& console_;
    char bytes_[64 * fixed::group_width];
    std::size_t used_ = 0;
};

}  // namespace

void wait_for_key(Runtime& runtime) {
    for (;;) {
        const std::optional<std::string> key = poll_key(runtime.keyboard);
        if (!key) runtime.termination.end_program();  // a redirected standard input has ended
        if (!key->empty()) return;
        runtime.keyboard.idle_until_key();
    }
}

void display_digits(Runtime& runtime, DoubleArray& digits, int group_count, std::string_view display_mode,
                    const EvaluationTail* evaluation) {
    Console& console = runtime.console;
    ShownElements elements(runtime, digits, evaluation);
    char first_bytes[number_text_capacity];
    const std::string_view first_text(first_bytes,
                                      write_number_text(elements.at(2, call_site::read_first_group), first_bytes));
    console.print_text(text::digits_start, LineEnd::continue_line);
    int next_stop = fixed::page_groups;
    int pause_count = 0;
    const CheckedMath padding(runtime.termination, call_site::first_group_padding);
    console.print_spaces(padding.int16(fixed::group_width - static_cast<double>(first_text.size())));
    console.print_text(first_text, LineEnd::continue_line);
    console.print_spaces(1);
    const bool paged = display_mode == fixed::paged_answer;
    GroupRun run(console);
    for (int i = 3; i <= group_count - 1; ++i) {
        run.add(group_text(elements.at(i, call_site::read_group)));
        if (paged && i == next_stop) {
            run.print();
            ++pause_count;
            next_stop = pause_count * fixed::page_groups + fixed::page_groups;
            console.print_text(text::next_page, LineEnd::end_line);
            wait_for_key(runtime);
        }
    }
    run.print();
}

}  // namespace calcola
