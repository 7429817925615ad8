# Debian's mips64el: 64-bit MIPS64r2, the N64 ABI, little-endian.
set(CALCOLA_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CALCOLA_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
