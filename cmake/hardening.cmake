# The hardening that Debian builds with (dpkg-buildflags under
# hardening=+all), for the program's own code in every build, not only in the
# package: the stack protector, FORTIFY, format-string checks, stack-clash
# and control-flow protection, position-independent code linked as PIE, and
# RELRO with BIND_NOW. A package build brings the same flags through
# CXXFLAGS and LDFLAGS; repeated, they change nothing.
#
# FORTIFY needs the optimiser, so a Debug build goes without it, and it is
# left out beside the sanitizers, whose own checks it would hide.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()

set(CALCOLA_HARDENING_COMPILE_OPTIONS -fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "CALCOLA_HAVE${flag}" have_flag)
  check_cxx_compiler_flag(${flag} ${have_flag})
  if(${have_flag})
    list(APPEND CALCOLA_HARDENING_COMPILE_OPTIONS ${flag})
  endif()
endforeach()
set(CALCOLA_HARDENING_LINK_OPTIONS -Wl,-z,relro -Wl,-z,now)

set(CALCOLA_FORTIFY OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT CALCOLA_SANITIZE
   AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  set(CALCOLA_FORTIFY ON)
endif()

# calcola_harden(TARGET...): the flags above on each target; the link
# options take effect on the executables.
function(calcola_harden)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE ${CALCOLA_HARDENING_COMPILE_OPTIONS})
    if(CALCOLA_FORTIFY)
      target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE ${CALCOLA_HARDENING_LINK_OPTIONS})
    endif()
  endforeach()
endfunction()
