# cmake --install BUILD --prefix P puts the program into P/bin with its editing
# helper (zeb-edit and its converter) and its default settings beside it, since
# zeb reads zeb.cfg from its own directory and finds its helpers there, and the
# manual page into P/share/man/man1.
include(GNUInstallDirs)

install(TARGETS zeb zeb-edit-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/platform/zeb-edit DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/zeb.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A zeb.cfg already installed holds the user's own settings: a new install or an
# upgrade must never put the default over it.
install(CODE "set(ZEB_DEFAULT_CFG \"${CMAKE_SOURCE_DIR}/examples/zeb.cfg\")
set(ZEB_CFG_DIR \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_settings.cmake)
