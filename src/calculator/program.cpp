/*
 * A ProgramEnd thrown anywhere under run_calculator unwinds to here, and its exit_status becomes
 * the result.
 */
#include "calculator/program.hpp"

#include "calculator/calculator.hpp"
#include "console/runtime.hpp"

namespace calcola {

int run_program(Host& host) {
    Runtime runtime(host);
    try {
        run_calculator(runtime);
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
}

}  // namespace calcola
