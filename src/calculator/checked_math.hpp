#pragma once

#include "console/error_messages.hpp"
#include "console/numeric.hpp"

namespace calcola {

class Termination;

// The numeric model at one step of the calculator: every result is checked,
// and a failure ends the program with the error report located at the step.
class CheckedMath {
  public:
    CheckedMath(Termination& termination, CodeLocation step) : termination_(termination), step_(step) {}

    double sum(double a, double b) const { return value_of(add(a, b)); }
    double difference(double a, double b) const { return value_of(subtract(a, b)); }
    double product(double a, double b) const { return value_of(multiply(a, b)); }
    int int16(double x) const;

  private:
    double value_of(Numeric result) const;

    Termination& termination_;
    CodeLocation step_;
};

}  // namespace calcola
