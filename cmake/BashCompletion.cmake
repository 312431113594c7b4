# Bash completion of zeltra's commands and options, printed by the tool itself from its own
# command table (`zeltra completion bash`) at build time, so that it follows the commands as
# they change. Installed where bash-completion loads it on the first Tab after "zeltra".
if(NOT TARGET zeltra OR NOT UNIX OR CMAKE_CROSSCOMPILING)
  return()
endif()
include(GNUInstallDirs)

set(ZELTRA_COMPLETION ${CMAKE_BINARY_DIR}/completion/zeltra)
add_custom_command(
  OUTPUT ${ZELTRA_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:zeltra> -DOUTPUT=${ZELTRA_COMPLETION}
          -P ${CMAKE_CURRENT_LIST_DIR}/WriteCompletion.cmake
  DEPENDS zeltra ${CMAKE_CURRENT_LIST_DIR}/WriteCompletion.cmake
  COMMENT "Bash completion from zeltra completion bash"
  VERBATIM)
add_custom_target(zeltra-completion ALL DEPENDS ${ZELTRA_COMPLETION})
install(FILES ${ZELTRA_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
