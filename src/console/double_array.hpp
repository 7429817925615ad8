#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "console/c_storage.hpp"

namespace calcola {

class Host;

inline constexpr std::size_t array_block_limit = 65'536;  // bytes in one block, at most

// An array of doubles in one zero-filled block of its own, with its bounds.
class DoubleArray {
  public:
    DoubleArray() = default;
    DoubleArray(CStorage<double> block, int lower_bound, int element_count)
        : block_(std::move(block)), lower_bound_(lower_bound), element_count_(element_count) {}

    int lower_bound() const { return lower_bound_; }
    int element_count() const { return element_count_; }
    bool contains(int index) const { return index >= lower_bound_ && index - lower_bound_ < element_count_; }

    // Address arithmetic only: the caller has made sure the index is inside.
    double& operator[](int index) { return block_[index - lower_bound_]; }
    std::span<double> elements() { return {block_.get(), static_cast<std::size_t>(element_count_)}; }

  private:
    CStorage<double> block_;
    int lower_bound_ = 0;
    int element_count_ = 0;
};

struct ArrayCreation {
    DoubleArray array;
    int error = 0;  // 9: bounds or size refused; 7: no storage
};

// Storage for indices lower .. upper: error 9 when upper < lower or the
// block would pass 65,536 bytes, error 7 when the host cannot give it.
ArrayCreation create_array(Host& host, int upper_bound, int lower_bound);

}  // namespace calcola
