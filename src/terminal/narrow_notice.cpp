#include "terminal/narrow_notice.hpp"

#include <algorithm>
#include <charconv>

namespace calcola {
namespace {

// A text of a form with the terminal's size put in, in room of its own.
class SizedText {
  public:
    SizedText(std::string_view text, int columns, int rows) {
        for (std::size_t at = 0; at < text.size();) {
            if (text.substr(at).starts_with(columns_mark)) {
                put_number(columns);
                at += columns_mark.size();
            } else if (text.substr(at).starts_with(rows_mark)) {
                put_number(rows);
                at += rows_mark.size();
            } else if (length_ < room_.size()) {
                room_[length_++] = text[at++];
            } else {
                break;
            }
        }
    }
    std::string_view view() const { return {room_.data(), length_}; }

  private:
    static constexpr std::string_view columns_mark = "{columns}";
    static constexpr std::string_view rows_mark = "{rows}";

    void put_number(int value) {
        const auto [end, error] = std::to_chars(room_.data() + length_, room_.data() + room_.size(), value);
        if (error == std::errc()) length_ = static_cast<std::size_t>(end - room_.data());
    }

    std::array<char, 128> room_{};
    std::size_t length_ = 0;
};

// `text` broken at its blanks into lines of at most `columns`, added to
// `lines`; false when a word is longer than that or the lines are full.
// With single blanks, each line is a piece of the text.
bool add_wrapped(std::string_view text, int columns, NoticeLines& lines) {
    const auto width = static_cast<std::size_t>(columns);
    std::size_t line_start = 0;
    std::size_t line_end = 0;
    bool line_open = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space - at > width) return false;
        if (line_open && space - line_start > width) {
            if (!lines.add(text.substr(line_start, line_end - line_start))) return false;
            line_open = false;
        }
        if (!line_open) line_start = at;
        line_open = true;
        line_end = space;
        at = space + 1;
    }
    return !line_open || lines.add(text.substr(line_start, line_end - line_start));
}

// The text broken anywhere into lines of `columns`, if it fits in `rows` of
// them; else the sign.
NoticeLines shortest_notice(const NarrowNotice& notice, int columns, int rows) {
    NoticeLines lines;
    const std::string_view text = notice.shortest;
    const auto width = static_cast<std::size_t>(columns);
    if (width * static_cast<std::size_t>(rows) < text.size()) {
        lines.add(notice.sign);
        return lines;
    }
    for (std::size_t at = 0; at < text.size(); at += width) lines.add(text.substr(at, width));
    return lines;
}

}  // namespace

bool NoticeLines::add(std::string_view line) {
    if (count_ == capacity || used_ + line.size() > text_.size()) return false;
    std::copy(line.begin(), line.end(), text_.begin() + static_cast<long>(used_));
    starts_[count_] = static_cast<std::uint16_t>(used_);
    lengths_[count_] = static_cast<std::uint16_t>(line.size());
    used_ += line.size();
    ++count_;
    return true;
}

NoticeLines too_narrow_notice(const NarrowNotice& notice, int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    for (const auto& form : notice.forms) {
        NoticeLines lines;
        bool whole = true;
        for (const std::string_view text : form) {
            whole = whole && add_wrapped(SizedText(text, columns, rows).view(), columns, lines);
        }
        if (whole && lines.size() <= static_cast<std::size_t>(rows)) return lines;
    }
    return shortest_notice(notice, columns, rows);
}

}  // namespace calcola
