# Manual pages of the three programs, made by help2man from each program's own --help, so that
# the page and the program cannot disagree. Built with the programs (the default target and
# zeltra-programs); installed in share/man/man1, gzipped as Debian keeps them.
#
# The programs run at build time, also in the sanitizer build: leak checks at exit are off for
# these runs (the tests are where leaks count), and the editor, which answers --help before it
# opens a window, is given the offscreen platform all the same.
if(NOT UNIX OR CMAKE_CROSSCOMPILING)
  return()
endif()
include(GNUInstallDirs)

find_program(ZELTRA_HELP2MAN help2man)
if(NOT ZELTRA_HELP2MAN)
  message(WARNING "help2man not found: building without the manual pages. "
                  "tools/install-deps.sh installs it (apt-get install help2man).")
  return()
endif()
find_program(ZELTRA_GZIP gzip REQUIRED)

set(ZELTRA_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ZELTRA_MAN_PAGES "")
set(ZELTRA_MAN_PROGRAMS zeltra-editor zeltra zeltra-sim)
set(ZELTRA_MAN_NAME_zeltra-editor "desktop editor for the ZELTRA karaoke effects processor")
set(ZELTRA_MAN_NAME_zeltra "command-line tool for the ZELTRA karaoke effects processor")
set(ZELTRA_MAN_NAME_zeltra-sim "simulator of the ZELTRA karaoke effects processor")

foreach(program IN LISTS ZELTRA_MAN_PROGRAMS)
  if(NOT TARGET ${program})
    continue()
  endif()
  # Each page points to the others.
  set(see_also "")
  foreach(other IN LISTS ZELTRA_MAN_PROGRAMS)
    if(NOT other STREQUAL program AND TARGET ${other})
      list(APPEND see_also ".BR ${other} (1)")
    endif()
  endforeach()
  list(JOIN see_also ",\n" see_also)
  file(CONFIGURE OUTPUT ${ZELTRA_MAN_DIR}/${program}.h2m CONTENT "[SEE ALSO]\n${see_also}\n")

  set(page ${ZELTRA_MAN_DIR}/${program}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            ${ZELTRA_HELP2MAN} --no-info --version-string=${PROJECT_VERSION} "--name=${ZELTRA_MAN_NAME_${program}}"
            --include=${ZELTRA_MAN_DIR}/${program}.h2m --output=${page} $<TARGET_FILE:${program}>
    COMMAND ${ZELTRA_GZIP} -9nf ${page}
    DEPENDS ${program} ${ZELTRA_MAN_DIR}/${program}.h2m
    COMMENT "Manual page ${program}.1 from ${program} --help"
    VERBATIM)
  list(APPEND ZELTRA_MAN_PAGES ${page}.gz)
endforeach()

add_custom_target(zeltra-man ALL DEPENDS ${ZELTRA_MAN_PAGES})
install(FILES ${ZELTRA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
