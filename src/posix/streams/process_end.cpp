#include "posix/streams/process_end.hpp"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace calcola {

void end_process(int exit_status) {
    std::fflush(nullptr);  // should anything ever be left in a stream
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    ::_exit(exit_status);
}

}  // namespace calcola
