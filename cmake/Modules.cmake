# vx_module(name dir deps...): a static library of every .cpp in dir (not its
# subdirectories). For a folder that holds one library; a folder split
# between libraries lists its sources with vx_library instead.
function(vx_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${dir} holds no sources for ${name}")
  endif()
  vx_library(${name} ${sources} DEPS ${ARGN})
endfunction()

# vx_library(name sources... [DEPS libs...]): a static library of the listed
# sources (relative to the source root, or absolute).
function(vx_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS")
  set(sources)
  foreach(source ${arg_UNPARSED_ARGUMENTS})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_SOURCE_DIR}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(arg_DEPS)
    target_link_libraries(${name} PUBLIC ${arg_DEPS})
  endif()
endfunction()

# vx_test(name dir libs...): one GoogleTest executable of every .cpp in
# tests/dir, run by CTest from the run directory (which holds data/). A test
# folder that is missing or empty stops the configure.
function(vx_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "tests/${dir} holds no test sources for ${name}")
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VX_BINARY_DIR="${CMAKE_BINARY_DIR}" VX_RUN_DIR="${VX_RUN_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${VX_RUN_DIR} DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600)
endfunction()
