/*
 * Passes the array's own elements to the fast spigot, which fills them in place.
 */
#include "calculator/evaluation.hpp"

#include "calculator/fast_spigot.hpp"
#include "console/double_array.hpp"

namespace calcola {

void evaluate_e(DoubleArray& digits, int term_count, int group_count) {
    evaluate_e_fast(digits.elements(), term_count, group_count);
}

}  // namespace calcola
