#include "calculator/calculator.hpp"
#include "host/posix_host.hpp"

int main() {
    // Kept off the stack, which holds only the frames of the run: its buffers
    // would otherwise take the stack past the room it has from the start.
    static calcola::PosixHost host;
    return calcola::run_program(host);
}
