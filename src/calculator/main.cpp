#include "calculator/calculator.hpp"
#include "host/posix_host.hpp"

int main() {
    calcola::PosixHost host;
    return calcola::run_program(host);
}
