#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/key_event.hpp"

namespace calcola::fuzz {

// A second line editor, written from the table of keys alone and kept as
// plain as it can be, for the harnesses to hold the real one against: the
// text, the cursor index, insert mode and the bells, one key at a time.
// Characters that arrive together are gathered and entered as one group of
// up to 16, which is refused whole when it would pass 255 bytes; the caller
// says where a group ends (`flush`): before any key that is not an entered
// character, and whenever no key is waiting.
class ReferenceEditor {
  public:
    enum class Outcome { editing, finished, broken };

    static constexpr std::size_t limit = 255;
    static constexpr std::size_t group_limit = 16;

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    bool insert_mode() const { return insert_; }
    int bells() const { return bells_; }
    bool legend() const { return legend_; }

    // A new entry: empty, overwrite mode; the bells and the legend go on.
    void start() {
        text_.clear();
        pending_.clear();
        cursor_ = 0;
        insert_ = false;
    }

    static bool entered(const KeyEvent& key) {
        if (key.kind != KeyKind::character) return false;
        if (key.code >= 32) return true;
        switch (key.code) {
            case 1:
            case 4:
            case 15:
            case 16:
            case 17:
            case 19:
            case 22:
            case 23:
            case 24:
            case 25:
            case 26: return true;
            default: return false;
        }
    }

    Outcome key(const KeyEvent& key) {
        if (entered(key)) {
            pending_ += static_cast<char>(key.code);
            if (pending_.size() == group_limit) flush();
            return Outcome::editing;
        }
        flush();
        if (key.kind == KeyKind::ctrl_break) return finish(Outcome::broken);
        return key.kind == KeyKind::character ? control(key.code) : extended(key.code);
    }

    void flush() {
        if (pending_.empty()) return;
        enter(pending_);
        pending_.clear();
    }

  private:
    Outcome finish(Outcome how) {
        cursor_ = text_.size();
        insert_ = false;
        return how;
    }

    // Puts `bytes` in at the cursor, or rings once when the entry would pass the limit.
    void enter(const std::string& bytes) {
        const std::size_t grown =
            insert_ ? text_.size() + bytes.size() : std::max(text_.size(), cursor_ + bytes.size());
        if (grown > limit) {
            ++bells_;
            return;
        }
        if (insert_) {
            text_.insert(cursor_, bytes);
        } else {
            text_.replace(cursor_, std::min(bytes.size(), text_.size() - cursor_), bytes);
        }
        cursor_ += bytes.size();
    }

    static bool word_byte(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    void backspace() {
        if (text_.empty()) return;
        if (cursor_ == 0) {
            text_.erase(0, 1);
        } else {
            text_.erase(--cursor_, 1);
        }
    }
    void right() {
        if (cursor_ < text_.size()) {
            ++cursor_;
        } else {
            enter(" ");
        }
    }
    void word_left() {
        while (cursor_ > 0 && !word_byte(text_[cursor_ - 1])) --cursor_;
        while (cursor_ > 0 && word_byte(text_[cursor_ - 1])) --cursor_;
    }
    void word_right() {
        while (cursor_ < text_.size() && word_byte(text_[cursor_])) ++cursor_;
        while (cursor_ < text_.size() && !word_byte(text_[cursor_])) ++cursor_;
    }

    Outcome control(std::uint8_t code) {
        switch (code) {
            case 13: return finish(Outcome::finished);
            case 3: return finish(Outcome::broken);
            case 8: backspace(); break;
            case 9: enter(std::string(8 - cursor_ % 8, ' ')); break;
            case 27:
            case 21:
                text_.clear();
                cursor_ = 0;
                insert_ = false;
                break;
            case 5:
                text_.resize(cursor_);
                insert_ = false;
                break;
            case 29:
                if (cursor_ > 0) --cursor_;
                insert_ = false;
                break;
            case 28:
                insert_ = false;
                right();
                break;
            case 11:
                cursor_ = 0;
                insert_ = false;
                break;
            case 14:
                cursor_ = text_.size();
                insert_ = false;
                break;
            case 2:
                word_left();
                insert_ = false;
                break;
            case 6:
                word_right();
                insert_ = false;
                break;
            case 18: insert_ = !insert_; break;
            case 20: legend_ = !legend_; break;
            case 10: insert_ = false; break;
            default: ++bells_; break;  // 7, 12, 30, 31
        }
        return Outcome::editing;
    }

    // The extended keys by their keyboard codes; every other one rings.
    Outcome extended(std::uint8_t code) {
        switch (code) {
            case 83:
                if (cursor_ < text_.size()) text_.erase(cursor_, 1);
                break;  // Del
            case 117:
                text_.resize(cursor_);
                insert_ = false;
                break;  // Ctrl+End
            case 75:
                if (cursor_ > 0) --cursor_;
                insert_ = false;
                break;  // Left
            case 77:
                insert_ = false;
                right();
                break;  // Right
            case 71:
                cursor_ = 0;
                insert_ = false;
                break;  // Home
            case 79:
                cursor_ = text_.size();
                insert_ = false;
                break;  // End
            case 115:
                word_left();
                insert_ = false;
                break;  // Ctrl+Left
            case 116:
                word_right();
                insert_ = false;
                break;                           // Ctrl+Right
            case 82: insert_ = !insert_; break;  // Ins
            case 59:
            case 60:
            case 61:
            case 62:
            case 63:
            case 64:
            case 65:
            case 66:
            case 67:
            case 68:  // F1 .. F10
            case 133:
            case 134: break;  // F11, F12
            default: ++bells_; break;
        }
        return Outcome::editing;
    }

    std::string text_;
    std::string pending_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
    int bells_ = 0;
    bool legend_ = false;
};

}  // namespace calcola::fuzz
