# What `make install` puts in place, under CMAKE_INSTALL_PREFIX and DESTDIR:
# the program, its manual page, the README and the licence. The build tree's
# install_manifest.txt then lists exactly those files (`make uninstall`).
# The Debian package (`make package`) is made from the same rules.
include(GNUInstallDirs)

install(TARGETS calcola RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual page carries the project version, filled in here.
configure_file(${CMAKE_SOURCE_DIR}/doc/calcola.1.in ${CMAKE_BINARY_DIR}/calcola.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/calcola.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calcola)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive console program, with its dialogue in Italian, that computes e\n\
by a spigot and shows its decimals in groups of seven on an 80 x 25 character\n\
screen, then how many exact decimals it printed and how long it took. It runs\n\
in a terminal and on redirected standard streams alike.")
set(CPACK_PACKAGE_CONTACT "calcola developers <calcola@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # calcola_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read off the binary (dpkg-shlibdeps), so they follow
# whatever it is linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's places for the licence and the manual page (copyright, gzipped).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian_layout.cmake)
include(CPack)
