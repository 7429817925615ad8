# Debian's s390x: 64-bit z/Architecture (z196, arch9, and later),
# big-endian.
set(CALCOLA_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CALCOLA_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
