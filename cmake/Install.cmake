# Installation and the Debian package: the three programs in bin/, the editor's desktop entry
# and icon where desktops look for them.
#
#   cmake --install build --prefix /usr/local
#   cd build && cpack -G DEB        # zeltra_<version>_<arch>.deb; tools/package.sh checks it
include(GNUInstallDirs)

# The command-line tool is a target only where its sources are present. zeltra-programs builds
# what is installed and nothing else (tools/package.sh builds it without the tests).
add_custom_target(zeltra-programs)
foreach(program IN ITEMS zeltra-editor zeltra zeltra-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    add_dependencies(zeltra-programs ${program})
  endif()
endforeach()

if(TARGET zeltra-editor)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/zeltra-editor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/zeltra-editor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(ZELTRA_VERSION "0.1.0" CACHE STRING "The version the package carries")
# zeltra --version prints it; its end-to-end test checks it.
foreach(target IN ITEMS zeltra_cli zeltra_cli_e2e_tests)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE ZELTRA_VERSION="${ZELTRA_VERSION}")
  endif()
endforeach()

set(CPACK_PACKAGE_NAME zeltra)
set(CPACK_PACKAGE_VERSION ${ZELTRA_VERSION})
set(CPACK_PACKAGE_VENDOR "ZELTRA editor developers")
set(CPACK_PACKAGE_CONTACT "ZELTRA editor developers <zeltra-editor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor and remote control for the ZELTRA karaoke effects processor")
set(CPACK_PACKAGE_DESCRIPTION
    "zeltra-editor edits every parameter of a ZELTRA karaoke effects processor over RS-232, saves and loads\n"
    "preset files and stores the processor's memory slots; zeltra does the same from the command line and\n"
    "zeltra-sim simulates a processor on a pseudo-terminal.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time does not
# show there: Qt's X11 platform plugin, Qt's own Chinese texts (standard buttons, dialogs) and a
# font with Chinese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")

include(CPack)
