#pragma once

#include "calculator/evaluation/lane_kernel.hpp"

namespace calcola {

// The passes K, K − 1, ... 1 in pairs (k, k − 1) from the top; for an odd K
// the last pass, k = 1, is left over.
constexpr int pair_count_of(int term_count) { return term_count / 2; }

// One block's pairs: pair i of the evaluation takes the passes k = K − 2i
// and k − 1, and its lane the divisor k·(k − 1); block b has the pairs
// b·L .. b·L + L − 1 (L lanes). Lanes past the last pair get the divisor 1
// and stay idle.
struct PairTables {
    int pair_count;
    double larger_divisors[max_pass_lanes];  // k of each pair
    double divisors[max_pass_lanes];         // k·(k − 1)
    double carries[max_pass_lanes];          // each pair's remainder, as it goes along the array
};

void fill_pair_tables(int term_count, int lane_count, int block, PairTables& tables);

// Element 1 for each pair of the block, in pair order: k added, the division
// by k·(k − 1) without an incoming remainder, then 1 added (nothing else
// touches element 1 in between). Leaves each pair's remainder in the carries.
void divide_integer_part(double* digits, PairTables& tables);

// The sink receives the remainders of both passes of each pair times 10^7,
// in pass order, as in the straight evaluation: R mod k from the pass for k,
// then floor(R/k) from the pass for k − 1, R being the pair's remainder.
void add_to_sink(double* sink, const PairTables& tables);

}  // namespace calcola
