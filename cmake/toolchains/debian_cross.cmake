# The part that every Debian cross toolchain file here shares. The file for
# one architecture sets CALCOLA_TRIPLET (the GNU triplet of Debian's cross
# compilers), CMAKE_SYSTEM_PROCESSOR and CALCOLA_QEMU (the qemu-user program
# that runs the target's binaries), and CALCOLA_MULTIARCH where the
# directories of the target's libraries are named otherwise (i386's are
# i386-linux-gnu), and then includes this one.
#
# The target's C library and its C++ run time are those of Debian's cross
# compilers, under /usr/TRIPLET. CALCOLA_TARGET_ROOT, when given, names one
# more root with the target's libraries (the terminfo library that
# tools/architectures.sh unpacks), searched first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CALCOLA_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CALCOLA_TRIPLET}-g++)
if(NOT DEFINED CALCOLA_MULTIARCH)
  set(CALCOLA_MULTIARCH ${CALCOLA_TRIPLET})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${CALCOLA_MULTIARCH})
set(CMAKE_FIND_ROOT_PATH ${CALCOLA_TARGET_ROOT} /usr/${CALCOLA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The target's programs (the unit tests listed by ctest, say) run under
# qemu-user, which finds the target's loader and libraries under the root
# given to -L and falls back to the real root for the rest.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CALCOLA_QEMU} -L /usr/${CALCOLA_TRIPLET})
