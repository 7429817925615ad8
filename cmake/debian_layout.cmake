# Run by CPack on the staged files before it builds the Debian package: the
# licence becomes the package's copyright file and the manual page is
# compressed, as Debian keeps them. `make install` is left as it is.
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path ${staged_files})
  if(path MATCHES "/share/doc/calcola/LICENSE$")
    get_filename_component(directory ${path} DIRECTORY)
    file(RENAME ${path} ${directory}/copyright)
  elseif(path MATCHES "/share/man/man1/calcola\\.1$")
    execute_process(COMMAND gzip -9n ${path} RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR "gzip of ${path} failed")
    endif()
  endif()
endforeach()
