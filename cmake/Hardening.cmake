# The hardening a distribution builds its games with: position-independent
# executables, a read-only relocation table bound at start, fortified C
# library calls, stack protector and clash protection, control-flow guards.
# Only for Linux's own compiler builds: the sanitizers and libFuzzer bring
# their own instrumentation, and other targets other linkers.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR VX_SANITIZE OR VX_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
  -Wformat -Werror=format-security)
# The fortified calls need the optimiser: not in a Debug build, where the
# compiler would warn instead.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
