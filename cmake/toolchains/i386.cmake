# Debian's i386: 32-bit i686, whose baseline has no SSE2: doubles may be
# rounded by the x87 unit, in extended precision.
set(CALCOLA_TRIPLET i686-linux-gnu)
set(CALCOLA_MULTIARCH i386-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CALCOLA_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
