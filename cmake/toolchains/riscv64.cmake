# Debian's riscv64: 64-bit RV64GC, little-endian; no atomic operations on
# single bytes.
set(CALCOLA_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CALCOLA_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
