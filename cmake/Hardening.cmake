# Debian's hardening flags (what dpkg-buildflags gives with hardening=+all: stack protector,
# format checks, fortified calls, read-only relocations bound at start, position-independent
# executables) in every build, not only the package's: cpack packages whatever build folder it
# runs in, and lintian checks the programs it finds there.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# glibc fortifies only optimised code (and warns otherwise, an error under ZELTRA_WERROR), and the
# sanitizer builds check the same calls their own way. Flags that set it already (the package
# build's dpkg-buildflags) keep their level.
if(NOT ZELTRA_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE|-fsanitize")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
