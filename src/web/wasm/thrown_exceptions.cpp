// Throwing in the page. Debian's C++ library for WebAssembly is built
// without exceptions (its own throws abort), and the toolchain cannot unwind
// a WebAssembly stack to a handler: a `try` compiles, but nothing thrown can
// reach it. What the library's inline code would throw (a length error, say,
// which the run time never provokes) ends the module at once, as an
// exception that no handler catches ends the terminal program; the page
// then reports that the program has stopped. The web host never throws: its
// end is the page's.

#include <cstddef>
#include <cstdlib>
#include <typeinfo>

extern "C" {

void* __cxa_allocate_exception(std::size_t) noexcept { std::abort(); }

[[noreturn]] void __cxa_throw(void*, std::type_info*, void (*)(void*)) { std::abort(); }

}  // extern "C"
