#pragma once

namespace calcola {

struct Runtime;

// The calculator's whole run: the dialogue, the evaluation of e, the
// display and the report. It ends the program and does not return.
[[noreturn]] void run_calculator(Runtime& runtime);

}  // namespace calcola
