# Debian's armel: 32-bit ARMv5TE, soft-float, little-endian; no atomic
# instructions of its own (the kernel's helpers stand in).
set(CALCOLA_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CALCOLA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
