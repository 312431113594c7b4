# The Windows folder, installer and zip (tools/windows/build.sh): the editor and the command-line
# tool with everything they load beside them, and a qt.conf that points Qt at its plugins and
# translations there, so the folder runs wherever it is copied.
#
#   cmake --install build --prefix OUTDIR/ZELTRA
#   cd build && cpack -G NSIS64 && cpack -G ZIP
set(ZELTRA_QT_PREFIX "${QT6_INSTALL_PREFIX}" CACHE PATH "Qt for Windows, as tools/windows/qt.sh installed it")
set(ZELTRA_QT_TRANSLATIONS /usr/share/qt6/translations CACHE PATH
    "Qt's .qm files (the same on both systems; Debian's qt6-translations-l10n)")

install(TARGETS zeltra-editor zeltra RUNTIME DESTINATION .)
foreach(module IN ITEMS Core Gui Widgets Network)
  if(EXISTS ${ZELTRA_QT_PREFIX}/bin/Qt6${module}.dll)
    install(FILES ${ZELTRA_QT_PREFIX}/bin/Qt6${module}.dll DESTINATION .)
  endif()
endforeach()
install(FILES ${ZELTRA_QT_PREFIX}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms)
install(FILES ${ZELTRA_QT_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION plugins/styles)
foreach(catalogue IN ITEMS qtbase_zh_CN qt_zh_CN qtserialport_zh_CN)
  if(EXISTS ${ZELTRA_QT_TRANSLATIONS}/${catalogue}.qm)
    install(FILES ${ZELTRA_QT_TRANSLATIONS}/${catalogue}.qm DESTINATION translations)
  endif()
endforeach()

# The compiler's runtime: wherever this compiler keeps it.
foreach(runtime IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(runtime_path "${runtime_path}" REALPATH)
  if(NOT EXISTS "${runtime_path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${runtime}")
  endif()
  install(FILES ${runtime_path} DESTINATION .)
endforeach()

file(WRITE ${CMAKE_BINARY_DIR}/qt.conf "[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n")
install(FILES ${CMAKE_BINARY_DIR}/qt.conf DESTINATION .)

# Ours and Qt's licences, and where Qt's source comes from (the LGPL asks for both).
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME ZELTRA.txt OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/windows/licenses/ DESTINATION licenses)

set(CPACK_PACKAGE_NAME zeltra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZELTRA editor authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor and remote control for the ZELTRA karaoke effects processor")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ZELTRA)
set(CPACK_PACKAGE_EXECUTABLES zeltra-editor ZELTRA)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_PACKAGE_NAME ZELTRA)
set(CPACK_NSIS_DISPLAY_NAME ZELTRA)
set(CPACK_NSIS_INSTALLED_ICON_NAME zeltra-editor.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/packaging/zeltra-editor.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/packaging/zeltra-editor.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer for 64-bit programs: it runs where no 32-bit layer is installed (Wine
# without its 32-bit half, Windows on ARM's x64 emulation) and installs to the 64-bit Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_FILE_NAME zeltra-${PROJECT_VERSION}-win64)
# The zip unpacks to one folder of that name, the same folder the installer fills.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
