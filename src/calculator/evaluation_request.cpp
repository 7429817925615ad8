/*
 * Turns a requested number of decimals into term and group counts and evaluates e with them.
 * prepare() goes before evaluate(), which passes on the core count found there.
 */
#include "calculator/evaluation_request.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "calculator/sizing.hpp"

namespace calcola {

EvaluationRequest::EvaluationRequest(double requested_decimals)
    : terms_(term_count(requested_decimals)), groups_(group_count(requested_decimals)) {}

void EvaluationRequest::prepare(ComputeServices& compute) {
    // A request that gives no group (a large negative one) is not evaluated,
    // and its sizes need not fit an int.
    if (groups_ < 1) return;
    const int terms = static_cast<int>(terms_);
    const int groups = static_cast<int>(groups_);
    // For sizes that fail this test the cores are not asked for, and evaluate() gets cores_ as it
    // was.
    if (!threads_may_pay(terms, groups)) return;
    cores_ = compute.processor_cores();
    prepare_evaluation(terms, groups, cores_, compute.worker_threads());
}

EvaluationTail EvaluationRequest::evaluate(std::span<double> digits, ComputeServices& compute) const {
    return evaluate_e(digits, static_cast<int>(terms_), static_cast<int>(groups_), cores_, compute.worker_threads());
}

void warm_up_evaluation(ComputeServices& compute, double requested_decimals, int runs) {
    EvaluationRequest request(requested_decimals);
    request.prepare(compute);
    // Indices 0 .. M+1 for M groups: 3 groups take 5 elements, the last being the sink.
    std::vector<double> digits(static_cast<std::size_t>(request.groups()) + 2);
    for (int run = 0; run < runs; ++run) {
        // The digits are computed in place, so each run needs the starting state restored.
        std::fill(digits.begin(), digits.end(), 0.0);
        digits[1] = 1;
        request.evaluate(digits, compute).finish();
    }
}

}  // namespace calcola
