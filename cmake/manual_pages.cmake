# The manual pages, English and Italian, with the project's version and a
# date filled in: that of SOURCE_DATE_EPOCH where it is set (a package build
# sets it from debian/changelog), otherwise that of the newest entry of
# debian/changelog. A build never writes the day it ran on.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP CALCOLA_MANUAL_DATE "%Y-%m-%d" UTC)
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: no date in its newest entry")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  foreach(part day month)
    string(LENGTH "${${part}}" length)
    if(length EQUAL 1)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(CALCOLA_MANUAL_DATE "${year}-${month}-${day}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/doc/calcola.1.in ${PROJECT_BINARY_DIR}/calcola.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/doc/it/calcola.1.in ${PROJECT_BINARY_DIR}/it/calcola.1 @ONLY)
