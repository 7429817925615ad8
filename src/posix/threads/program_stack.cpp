#include "posix/threads/program_stack.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <csignal>

namespace calcola {
namespace {

bool main_stack_has_room() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0) return false;
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 2 * program_stack_bytes;
}

struct ProgramCall {
    int (*program)(int, char**);
    int argc;
    char** argv;
    sigset_t signal_mask;  // the main thread's, as the program started
    int result;
};

void* run_program_call(void* argument) {
    auto* call = static_cast<ProgramCall*>(argument);
    ::pthread_sigmask(SIG_SETMASK, &call->signal_mask, nullptr);
    call->result = call->program(call->argc, call->argv);
    return nullptr;
}

}  // namespace

std::optional<int> run_with_stack_room(int (*program)(int, char**), int argc, char** argv) {
    if (main_stack_has_room()) return program(argc, argv);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return std::nullopt;
    ::pthread_attr_setstacksize(&attributes, program_stack_bytes);
    // The main thread only waits, with every signal held off, so that the
    // signals sent to the process go to the program's threads; the program's
    // thread starts with the mask the program was started with.
    ProgramCall call{program, argc, argv, {}, 0};
    sigset_t every_signal;
    sigfillset(&every_signal);
    ::pthread_sigmask(SIG_BLOCK, &every_signal, &call.signal_mask);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, &attributes, run_program_call, &call) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) {
        ::pthread_sigmask(SIG_SETMASK, &call.signal_mask, nullptr);
        return std::nullopt;
    }
    ::pthread_join(thread, nullptr);
    return call.result;
}

}  // namespace calcola
