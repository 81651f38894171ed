# vx_module(name dir deps...): a static library of every .cpp in dir (not its
# subdirectories). A directory without sources gives an interface library, so
# the build works while a subsystem is still empty.
function(vx_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(excluded ${VX_MODULE_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# vx_test(name dir libs...): one GoogleTest executable of every .cpp in
# tests/dir, run by CTest from the run directory (which holds data/).
function(vx_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  vx_link(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VX_BINARY_DIR="${CMAKE_BINARY_DIR}" VX_RUN_DIR="${VX_RUN_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${VX_RUN_DIR} DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600)
endfunction()

# vx_link(target libs...): links the libraries as one group, because the game
# code and the platform backends call each other.
function(vx_link target)
  target_link_libraries(${target} PRIVATE -Wl,--start-group ${ARGN} -Wl,--end-group)
endfunction()
