# Debian's armhf: 32-bit ARMv7-A with VFP and the hard-float ABI,
# little-endian.
set(CALCOLA_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CALCOLA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
