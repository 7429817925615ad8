# Run by CPack on the staged files before it builds the Debian package: the
# licence becomes the package's copyright file, the manual page is
# compressed, and a changelog for the version is added, as Debian keeps them.
# `make install` is left as it is.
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

# A native package's changelog: one entry, for the version packaged.
file(GLOB_RECURSE staged_readme "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/calcola/README.md")
if(NOT staged_readme)
  message(FATAL_ERROR "the README is not among the staged files")
endif()
get_filename_component(doc_directory ${staged_readme} DIRECTORY)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc_directory}/changelog
  "calcola (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${changelog_date}\n")
execute_process(COMMAND gzip -9n ${doc_directory}/changelog RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip of the changelog failed")
endif()
