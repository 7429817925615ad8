#pragma once

#include <span>

#include "calculator/evaluation/fast_spigot.hpp"
#include "parallel/compute_services.hpp"

namespace calcola {

// One request's evaluation as the calculator runs it: the sizes of the
// request first; then, for a request that threads may pay for, the cores
// asked and the workers made ready, so that they come up while the dialogue
// goes on; then the evaluation on those cores.
class EvaluationRequest {
  public:
    // A request of N decimals; below 1 group the evaluation is never run
    // (the digit array's creation reports the request), and a request below
    // 50000 has at most 7145 groups and 13527 terms.
    explicit EvaluationRequest(double requested_decimals);

    double terms() const { return terms_; }
    double groups() const { return groups_; }

    // The cores asked and the workers made ready, where threads may pay.
    void prepare(ComputeServices& compute);
    // Evaluates into `digits` (M + 2 elements, element 1 holding 1): with
    // threads its last stages may still run when it returns.
    [[nodiscard]] EvaluationTail evaluate(std::span<double> digits, ComputeServices& compute) const;

  private:
    double terms_;
    double groups_;
    ProcessorCores cores_;
};

// The evaluation of a request of N decimals, run `runs` times on an array of
// its own, as the calculator runs it; for a host whose engine compiles code
// that runs often into faster code (the web page), so that the kernel is
// fast by the time the user's request comes.
void warm_up_evaluation(ComputeServices& compute, double requested_decimals, int runs);

}  // namespace calcola
