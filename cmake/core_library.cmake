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

# The soname of a shared library, the name that the dynamic loader finds it
# by: from its dynamic section where objdump reads it, else the name of the
# file it resolves to, cut after the major version (libtinfo.so.6.4 gives
# libtinfo.so.6).
function(calcola_soname library variable)
  get_filename_component(file ${library} REALPATH)
  set(soname "")
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dynamic ERROR_QUIET)
    if(dynamic MATCHES "SONAME +([^ \n]+)")
      set(soname ${CMAKE_MATCH_1})
    endif()
  endif()
  if(soname STREQUAL "")
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "(\\.so\\.[0-9]+).*$" "\\1" soname ${name})
  endif()
  set(${variable} ${soname} PARENT_SCOPE)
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
  # The terminfo library, shared as the system keeps it, loaded by its
  # soname only when a terminal asks for its entry (dlopen): a run without a
  # terminal never maps it. Without it (or with CALCOLA_TERMINFO off) the
  # keys are the built-in forms only, the sequences sent to a terminal the
  # plain ones. A library not found is looked for again at every configure.
  if(CALCOLA_TERMINFO OR NOT DEFINED CALCOLA_TERMINFO)
    find_library(TINFO_LIBRARY NAMES tinfo ncurses)
    if(TINFO_LIBRARY)
      calcola_soname(${TINFO_LIBRARY} TINFO_SONAME)
      # dlopen is the C library's own since glibc 2.34; before, libdl's.
      include(CheckSymbolExists)
      check_symbol_exists(dlopen dlfcn.h CALCOLA_DLOPEN_IN_C_LIBRARY)
      if(NOT CALCOLA_DLOPEN_IN_C_LIBRARY)
        target_link_libraries(calcola_posix PUBLIC ${CMAKE_DL_LIBS})
      endif()
      target_compile_definitions(calcola_posix PUBLIC CALCOLA_HAVE_TERMINFO=1
                                 CALCOLA_TERMINFO_LIBRARY="${TINFO_SONAME}")
    else()
      message(WARNING "no terminfo library (libncurses-dev): the keys are the built-in forms only, the terminal's sequences the plain ones")
      set(CALCOLA_MISSING_LIBRARIES ${CALCOLA_MISSING_LIBRARIES} terminfo PARENT_SCOPE)
    endif()
  endif()
endfunction()
