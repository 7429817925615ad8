# What `make install` puts in place, under CMAKE_INSTALL_PREFIX and DESTDIR:
# the program, its manual pages (English, and Italian as its dialogue is),
# the README, NEWS and the licence. The Debian package (debian/rules) installs
# the same, with the licence as its copyright file instead.
include(GNUInstallDirs)

install(TARGETS calcola RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/calcola.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/it/calcola.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/calcola)
