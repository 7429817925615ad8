// The floor of a whole run: a trivial C++ program, built with the program's
// compiler and hardening flags and linked as Debian links a C++ program,
// with the C++ run time shared (and through it the mathematical library,
// the compiler's support library and the C library). It reads its standard
// input to the end into a string and writes 100 bytes; what a request costs
// beyond this is the calculator's own.
#include <unistd.h>

#include <string>

int main() {
    std::string input;
    char chunk[4096];
    for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;) input.append(chunk, static_cast<std::size_t>(n));
    std::string line(99, '7');
    line += '\n';
    return write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}
