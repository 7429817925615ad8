#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace calcola {

// The texts of the notice that a terminal narrower than the screen shows
// instead of it, as the host hands them over (the program's are
// text::narrow_terminal): the forms, longest first, each of up to three
// texts broken at their blanks into lines, "{columns}" and "{rows}" in a
// text standing for the terminal's size; where no form fits, `shortest`
// broken anywhere; where not even that fits, `sign`. The texts have single
// blanks.
struct NarrowNotice {
    std::span<const std::array<std::string_view, 3>> forms;
    std::string_view shortest;
    std::string_view sign;
};

// The lines of the notice for a terminal of some size: each line fits in
// its columns, and there are at most its rows of them. A value that holds
// its own text: making it takes no memory.
class NoticeLines {
  public:
    static constexpr std::size_t capacity = 8;

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const { return {text_.data() + starts_[i], lengths_[i]}; }
    // False, and nothing added, when the lines are full.
    bool add(std::string_view line);

  private:
    std::array<char, 256> text_{};
    std::array<std::uint16_t, capacity> starts_{};
    std::array<std::uint16_t, capacity> lengths_{};
    std::size_t count_ = 0;
    std::size_t used_ = 0;
};

// The longest form of `notice` whose lines fit a terminal of `columns` x
// `rows`, or the shortest text, or the sign.
NoticeLines too_narrow_notice(const NarrowNotice& notice, int columns, int rows);

}  // namespace calcola
