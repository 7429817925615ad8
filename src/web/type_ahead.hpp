#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "console/key_event.hpp"

namespace calcola {

// The keyboard's buffer: key events kept in the order they were pressed
// until the run time takes them. Fixed room, taken with the host, so that
// a key press never needs memory; when the buffer is full a further key is
// dropped, as a PC keyboard's buffer drops it.
class TypeAhead {
  public:
    static constexpr std::size_t capacity = 1024;

    // False when the key was dropped because the buffer is full.
    bool push(KeyEvent key) {
        if (count_ == capacity) return false;
        keys_[(first_ + count_) % capacity] = key;
        ++count_;
        return true;
    }

    std::optional<KeyEvent> pop() {
        if (count_ == 0) return std::nullopt;
        const KeyEvent key = keys_[first_];
        first_ = (first_ + 1) % capacity;
        --count_;
        return key;
    }

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void clear() { first_ = count_ = 0; }

  private:
    std::array<KeyEvent, capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace calcola
