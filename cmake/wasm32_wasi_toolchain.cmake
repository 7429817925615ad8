# The web page's build: Debian's clang 14 for WebAssembly with WASI's C
# library (wasi-libc) and libc++ (libc++-14-dev-wasm32), linked by lld 14,
# with the 128-bit vector instructions that every current browser runs.
# The module is a library for the page's script rather than a program of
# its own, so CMake's checks build static libraries only.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CALCOLA_WEB ON CACHE BOOL "The web page's build" FORCE)
set(CMAKE_CXX_FLAGS_INIT "-msimd128")
