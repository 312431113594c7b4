# cmake -DPROGRAM=<zeltra> -DOUTPUT=<file> -P WriteCompletion.cmake
# Writes what `zeltra completion bash` prints to OUTPUT, after checking that bash reads it and that
# it completes the zeltra command; a failed run leaves no OUTPUT, so the build stops and retries.
# Leak checks at exit are off for this run, as for the manual pages.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${PROGRAM} completion bash RESULT_VARIABLE result OUTPUT_VARIABLE script
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "\"zeltra completion bash\" failed (${result}): ${errors}")
endif()
if(NOT script MATCHES "complete [^\n]*zeltra")
  message(FATAL_ERROR "\"zeltra completion bash\" printed no completion for zeltra:\n${script}")
endif()

file(REMOVE ${OUTPUT})
file(WRITE ${OUTPUT}.new "${script}")
find_program(BASH bash)
if(BASH)
  execute_process(COMMAND ${BASH} -n ${OUTPUT}.new RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT}.new)
    message(FATAL_ERROR "bash cannot read what \"zeltra completion bash\" printed: ${errors}")
  endif()
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
