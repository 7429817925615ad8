#pragma once

namespace calcola {

class ComputeServices;
class Host;
struct Runtime;

// The whole program over one host and the compute services beside it: the
// start-up checks, the calculator and the closing steps. Returns the exit
// status, which is always 0.
int run_program(Host& host, ComputeServices& compute);

// The calculator's whole run: the dialogue, the evaluation of e, the
// display and the report. It ends the program and does not return.
[[noreturn]] void run_calculator(Runtime& runtime, ComputeServices& compute);

}  // namespace calcola
