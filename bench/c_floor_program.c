/* The floor program in C, linked with the C library alone: what the C++ run
 * time adds to every start is the C++ floor program's time beyond this. It
 * reads its standard input to the end and writes 100 bytes. */
#include <string.h>
#include <unistd.h>

int main(void) {
    char chunk[4096];
    while (read(STDIN_FILENO, chunk, sizeof chunk) > 0) {
    }
    char line[100];
    memset(line, '7', sizeof line - 1);
    line[sizeof line - 1] = '\n';
    return write(STDOUT_FILENO, line, sizeof line) == (ssize_t)sizeof line ? 0 : 1;
}
