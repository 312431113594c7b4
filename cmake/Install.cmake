# Installation and the Debian package: the three programs in bin/, their manual pages, zeltra's
# bash completion, the editor's desktop entry and icon where desktops look for them, and the
# copyright file and changelog in share/doc/zeltra.
#
#   cmake --install build --prefix /usr/local
#   cd build && cpack -G DEB        # zeltra_<version>_<arch>.deb; tools/package.sh checks it
include(GNUInstallDirs)

set(ZELTRA_MAINTAINER "The ZELTRA editor authors <maintainers@zeltra-editor.org>")
include(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)

# The command-line tool is a target only where its sources are present. zeltra-programs builds
# what is installed and nothing else (tools/package.sh builds it without the tests).
add_custom_target(zeltra-programs)
foreach(program IN ITEMS zeltra-editor zeltra zeltra-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    add_dependencies(zeltra-programs ${program})
  endif()
endforeach()
# A stripped install (cpack's) also drops the compiler's version notes, as Debian's own packaging
# strips programs.
set(strip_notes "")
foreach(program IN ITEMS zeltra-editor zeltra zeltra-sim)
  if(TARGET ${program} AND CMAKE_OBJCOPY)
    string(APPEND strip_notes
           "  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment "
           "\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\" "
           "COMMAND_ERROR_IS_FATAL ANY)\n")
  endif()
endforeach()
install(CODE "if(CMAKE_INSTALL_DO_STRIP)\n${strip_notes}endif()")
foreach(generated IN ITEMS zeltra-man zeltra-completion zeltra-docs)
  if(TARGET ${generated})
    add_dependencies(zeltra-programs ${generated})
  endif()
endforeach()

if(TARGET zeltra-editor)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/zeltra-editor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/zeltra-editor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME zeltra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZELTRA editor authors")
set(CPACK_PACKAGE_CONTACT "${ZELTRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor and remote control for the ZELTRA karaoke effects processor")
# One string: the lines of the package's long description, each under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
              "zeltra-editor edits every parameter of a ZELTRA karaoke effects processor\n"
              "over RS-232, saves and loads preset files and stores the processor's memory\n"
              "slots. zeltra does the same from the command line, for scripts that set up\n"
              "many rooms at once, and zeltra-sim simulates a processor on a\n"
              "pseudo-terminal.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time does not
# show there: Qt's X11 platform plugin, Qt's own Chinese texts (standard buttons, dialogs) and a
# font with Chinese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")

include(CPack)
