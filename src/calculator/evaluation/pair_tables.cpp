/*
 * Sets up a block of pass pairs and handles the two elements its kernel skips: element 1 before
 * streaming, which seeds the carries, and the sink afterwards, from the carries left at the end.
 */
#include "calculator/evaluation/pair_tables.hpp"

#include <algorithm>
#include <cmath>

#include "calculator/evaluation/digit_groups.hpp"

namespace calcola {

void fill_pair_tables(int term_count, int lane_count, int block, PairTables& tables) {
    const int first_pair = block * lane_count;
    // The last block may be partly filled: seven terms make three pairs, with divisors 42, 20 and
    // 6.
    tables.pair_count = std::min(lane_count, pair_count_of(term_count) - first_pair);
    for (int p = 0; p < lane_count; ++p) {
        const double k = term_count - 2 * (first_pair + p);
        tables.larger_divisors[p] = p < tables.pair_count ? k : 1.0;
        tables.divisors[p] = p < tables.pair_count ? k * (k - 1) : 1.0;
        tables.carries[p] = 0.0;
    }
}

void divide_integer_part(double* digits, PairTables& tables) {
    double integer_part = digits[1];
    for (int p = 0; p < tables.pair_count; ++p) {
        const double dividend = integer_part + tables.larger_divisors[p];
        const double quotient = std::floor(dividend / tables.divisors[p]);
        tables.carries[p] = dividend - quotient * tables.divisors[p];
        integer_part = quotient + 1.0;
    }
    digits[1] = integer_part;
}

void add_to_sink(double* sink, const PairTables& tables) {
    double value = *sink;
    for (int p = 0; p < tables.pair_count; ++p) {
        const double k = tables.larger_divisors[p];
        // For k = 7, a carry of 8 splits into second 1 and first 1.
        const double second = std::floor(tables.carries[p] / k);
        const double first = tables.carries[p] - second * k;
        // Two separate additions in pass order, because one combined sum could round differently
        // once the sink is no longer exact.
        value = first * fixed::group_base + value;
        value = second * fixed::group_base + value;
    }
    *sink = value;
}

}  // namespace calcola
