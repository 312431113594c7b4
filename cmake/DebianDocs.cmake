# share/doc/zeltra: the copyright file and the changelog that a Debian package carries.
#
# The copyright file is the root's LICENSE in Debian's machine-readable format (MIT is "Expat"
# there). The changelog is packaging/changelog, gzipped at build time; the package is native (its
# version has no Debian revision), so it is changelog.gz, and its latest entry must be this version.
set(ZELTRA_DOC_FILES "")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE
                                                             ${CMAKE_SOURCE_DIR}/packaging/changelog)

file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) YEAR HOLDER\" line followed by the licence text")
endif()
set(ZELTRA_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
# A field's continuation lines start with a space; an empty line is " .".
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(ZELTRA_LICENSE_TEXT " ${text}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
list(APPEND ZELTRA_DOC_FILES ${CMAKE_BINARY_DIR}/doc/copyright)

file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^zeltra \\(([^)]+)\\) " OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the latest entry is \"${latest}\"; "
                      "add an entry for version ${PROJECT_VERSION} at the top")
endif()
if(UNIX AND NOT CMAKE_CROSSCOMPILING)
  find_program(ZELTRA_GZIP gzip REQUIRED)
  set(changelog ${CMAKE_BINARY_DIR}/doc/changelog)
  # -9n: the most compression and no time stamp, as Debian wants.
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${changelog}
    COMMAND ${ZELTRA_GZIP} -9nf ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    VERBATIM)
  add_custom_target(zeltra-docs ALL DEPENDS ${changelog}.gz)
  list(APPEND ZELTRA_DOC_FILES ${changelog}.gz)
endif()
install(FILES ${ZELTRA_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
