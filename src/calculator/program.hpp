#pragma once

namespace calcola {

class Host;

// The whole program over one host: the start-up checks, the calculator and
// the closing steps. Returns the exit status, which is always 0.
int run_program(Host& host);

}  // namespace calcola
