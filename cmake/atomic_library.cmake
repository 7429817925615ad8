# calcola_atomic_library(VARIABLE): sets VARIABLE to the library that the
# target's atomic operations need beside the C++ run time: empty where the
# compiler makes them all instructions or calls into libgcc, `atomic` where
# some are calls into libatomic (with GCC 12 on riscv64, which has atomic
# instructions for words only, the exchange of an std::atomic<bool>).
include(CheckCXXSourceCompiles)
function(calcola_atomic_library variable)
  set(probe [[
#include <atomic>
#include <cstdint>
std::atomic<bool> flag{false};
std::atomic<std::uint8_t> byte{0};
std::atomic<std::uint64_t> wide{0};
int main() {
    std::uint8_t expected = 0;
    return flag.exchange(true) + byte.compare_exchange_strong(expected, 1) + static_cast<int>(wide.fetch_add(1));
}
]])
  check_cxx_source_compiles("${probe}" CALCOLA_ATOMICS_WITHOUT_LIBRARY)
  if(CALCOLA_ATOMICS_WITHOUT_LIBRARY)
    set(${variable} "" PARENT_SCOPE)
    return()
  endif()
  set(CMAKE_REQUIRED_LIBRARIES atomic)
  check_cxx_source_compiles("${probe}" CALCOLA_ATOMICS_WITH_LIBATOMIC)
  if(NOT CALCOLA_ATOMICS_WITH_LIBATOMIC)
    message(FATAL_ERROR "the atomic operations link neither without libatomic nor with it")
  endif()
  set(${variable} atomic PARENT_SCOPE)
endfunction()
