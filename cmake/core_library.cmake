# One static library per layer of the source tree, each linking only the
# layers below it:
#
#   calcola_console     the console run time: plain C++, no system call
#   calcola_parallel    the compute services: the cores, the workers'
#                       interface and the thread pool over a host's placement
#   calcola_calculator  the program's own logic, over the console and the
#                       compute services
#   calcola_terminal    the terminal's language (screen drawing, key decoding,
#                       code page 437): pure, over the console's model
#   calcola_posix       the host on a Linux terminal and POSIX streams, by
#                       concern: streams and whole writes, terminfo and the
#                       locale, the terminal with its signals and waits,
#                       threads and cores
#   calcola_scripted    the host that the tests and fuzz targets script
#   calcola_web         the host in a web page, over the page's script
#
# The web page's build (CALCOLA_WEB, for WebAssembly) has neither POSIX nor
# a test host nor threads: it builds the pure layers, the compute services'
# interfaces and the web host only.
# The program is the POSIX host's main.cpp over the calculator and that host;
# nothing of the scripted host reaches it. Each folder's sources are picked up
# as they are added. The program's build and the fuzz build both call this,
# each with its own compile flags.
include(${CMAKE_CURRENT_LIST_DIR}/atomic_library.cmake)

function(calcola_layer name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CALCOLA_SOURCE_ROOT}/src/${folder}/*.cpp)
  list(REMOVE_ITEM sources ${CALCOLA_SOURCE_ROOT}/src/posix/main.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CALCOLA_SOURCE_ROOT}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The rooms of a layer, each a folder of its own inside the layer's folder
# (the calculator's evaluation, the POSIX host's concerns), built into the
# layer's library.
function(calcola_rooms name folder)
  foreach(room ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CALCOLA_SOURCE_ROOT}/src/${folder}/${room}/*.cpp)
    target_sources(${name} PRIVATE ${sources})
  endforeach()
endfunction()

function(add_calcola_libraries source_root)
  set(CALCOLA_SOURCE_ROOT ${source_root})
  calcola_layer(calcola_console console)
  # The page has no threads (its compute services are one lane, and the
  # evaluation needs no threads of its own): the interfaces alone.
  if(CALCOLA_WEB)
    add_library(calcola_parallel INTERFACE)
    target_include_directories(calcola_parallel INTERFACE ${source_root}/src)
  else()
    find_package(Threads REQUIRED)
    calcola_atomic_library(atomic_library)
    target_link_libraries(calcola_console PUBLIC ${atomic_library})
    calcola_layer(calcola_parallel parallel Threads::Threads ${atomic_library})
  endif()
  calcola_layer(calcola_calculator calculator calcola_console calcola_parallel)
  calcola_rooms(calcola_calculator calculator evaluation)
  calcola_layer(calcola_terminal terminal calcola_console)
  calcola_layer(calcola_web web calcola_terminal calcola_console)
  if(CALCOLA_WEB)
    return()
  endif()
  calcola_layer(calcola_posix posix calcola_terminal calcola_console calcola_parallel Threads::Threads)
  calcola_rooms(calcola_posix posix streams terminfo terminal threads)
  calcola_layer(calcola_scripted scripted calcola_console calcola_parallel Threads::Threads)
  # The terminfo library, shared as the system keeps it. Without it (or with
  # CALCOLA_TERMINFO off) the keys are the built-in forms only, the sequences
  # sent to a terminal the plain ones. A library not found is looked for
  # again at every configure.
  if(CALCOLA_TERMINFO OR NOT DEFINED CALCOLA_TERMINFO)
    find_library(TINFO_LIBRARY NAMES tinfo ncurses)
    find_path(TERM_H_DIRECTORY term.h)
    if(TINFO_LIBRARY AND TERM_H_DIRECTORY)
      target_link_libraries(calcola_posix PUBLIC ${TINFO_LIBRARY})
      target_include_directories(calcola_posix PUBLIC ${TERM_H_DIRECTORY})
      target_compile_definitions(calcola_posix PUBLIC CALCOLA_HAVE_TERMINFO=1)
    else()
      message(WARNING "no terminfo library (libncurses-dev): the keys are the built-in forms only, the terminal's sequences the plain ones")
      set(CALCOLA_MISSING_LIBRARIES ${CALCOLA_MISSING_LIBRARIES} terminfo PARENT_SCOPE)
    endif()
  endif()
endfunction()
