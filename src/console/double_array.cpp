/*
 * Turns a pair of bounds into a zero-filled array, checking their order and the block's size
 * before the host is asked for storage.
 */
#include "console/double_array.hpp"

#include "console/error_messages.hpp"
#include "console/host.hpp"

namespace calcola {

ArrayCreation create_array(Host& host, int upper_bound, int lower_bound) {
    if (upper_bound < lower_bound) return {{}, error_code::subscript_out_of_range};
    const long element_count = static_cast<long>(upper_bound) - lower_bound + 1;
    // The limit holds 8,192 doubles: bounds 0 to 8191 pass, 0 to 8192 are refused.
    if (static_cast<std::size_t>(element_count) * sizeof(double) > array_block_limit) {
        return {{}, error_code::subscript_out_of_range};
    }
    CStorage<double> block = host.allocate_doubles(static_cast<std::size_t>(element_count));
    if (!block) return {{}, error_code::out_of_memory};
    return {DoubleArray(std::move(block), lower_bound, static_cast<int>(element_count)), 0};
}

}  // namespace calcola
