# The run time, the calculator and the host layer as one static library:
# everything but main(). Each directory holds small files with one job; new
# files are picked up here. The program's build and the fuzz build both use it,
# each with its own compile flags.
function(add_calcola_core_library name source_root)
  file(GLOB sources CONFIGURE_DEPENDS
    ${source_root}/src/console/*.cpp ${source_root}/src/calculator/*.cpp ${source_root}/src/calculator/evaluation/*.cpp
    ${source_root}/src/host/*.cpp)
  list(REMOVE_ITEM sources ${source_root}/src/calculator/main.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${source_root}/src)
  find_package(Threads REQUIRED)
  target_link_libraries(${name} PUBLIC Threads::Threads)
  find_library(TINFO_LIBRARY NAMES tinfo ncurses)
  if(TINFO_LIBRARY)
    target_link_libraries(${name} PUBLIC ${TINFO_LIBRARY})
    target_compile_definitions(${name} PUBLIC CALCOLA_HAVE_TERMINFO=1)
  endif()
endfunction()
