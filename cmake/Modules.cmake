# The layers of src/ (cmake/layers.txt): for every folder, VX_BELOW_<folder>
# holds the folders it builds on directly and VX_UNDER_<folder> every folder
# below it. A row may name only folders of the rows above it.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt vx_layer_lines REGEX "^[^#]")
set(VX_LAYERS)
foreach(line ${vx_layer_lines})
  if(NOT line MATCHES "^([a-z0-9/]+):(.*)$")
    message(FATAL_ERROR "cmake/layers.txt: cannot read the line '${line}'")
  endif()
  set(folder ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "[a-z0-9/]+" below "${CMAKE_MATCH_2}")
  set(under)
  foreach(dep ${below})
    if(NOT dep IN_LIST VX_LAYERS)
      message(FATAL_ERROR "cmake/layers.txt: ${folder} builds on ${dep}, which is not a row above it")
    endif()
    list(APPEND under ${dep} ${VX_UNDER_${dep}})
  endforeach()
  list(REMOVE_DUPLICATES under)
  set(VX_BELOW_${folder} ${below})
  set(VX_UNDER_${folder} ${under})
  list(APPEND VX_LAYERS ${folder})
endforeach()

# The folder of src/ a source lies in ("platform/sdl"), or empty outside src/.
function(vx_source_folder source out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${source})
  if(rel MATCHES "^[.][.]/" OR IS_ABSOLUTE ${rel})
    set(${out} "" PARENT_SCOPE)
  else()
    get_filename_component(dir ${rel} DIRECTORY)
    set(${out} ${dir} PARENT_SCOPE)
  endif()
endfunction()

# vx_module(name dir [libs...]): a static library of every .cpp in dir (not
# its subdirectories), linked to the libraries of the folders its row of
# cmake/layers.txt builds on (vx_ and the folder, '/' made '_') and to libs.
# For a folder that holds one library; a folder split between libraries
# lists its sources with vx_library instead.
function(vx_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${dir} holds no sources for ${name}")
  endif()
  string(REGEX REPLACE "^src/" "" folder ${dir})
  if(NOT folder IN_LIST VX_LAYERS)
    message(FATAL_ERROR "${dir} has no row in cmake/layers.txt")
  endif()
  set(deps)
  foreach(below ${VX_BELOW_${folder}})
    string(REPLACE "/" "_" lib vx_${below})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "${dir} builds on ${below}, but ${lib} is not made before ${name}")
    endif()
    list(APPEND deps ${lib})
  endforeach()
  vx_library(${name} ${sources} DEPS ${deps} ${ARGN})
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

# Refuses a target of src/ that links a library of src/ from a folder that
# is neither its own nor below it in cmake/layers.txt (a library's folder is
# that of its first source: the platform's system calls in platform/posix/
# are the platform's), and a source in a folder with no row.
function(vx_check_layers)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    set(folders_${target})
    foreach(source ${sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${CMAKE_SOURCE_DIR}/${source})
      endif()
      vx_source_folder(${source} folder)
      if(folder STREQUAL "" OR NOT source MATCHES "[.]cpp$")
        continue()
      endif()
      if(NOT folder IN_LIST VX_LAYERS)
        message(FATAL_ERROR "${target}: src/${folder} has no row in cmake/layers.txt")
      endif()
      list(APPEND folders_${target} ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders_${target})
  endforeach()
  foreach(target ${targets})
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(folder ${folders_${target}})
      foreach(lib ${libs})
        if(NOT TARGET ${lib} OR NOT folders_${lib})
          continue()
        endif()
        list(GET folders_${lib} 0 there)
        if(NOT there STREQUAL folder AND NOT there IN_LIST VX_UNDER_${folder})
          message(FATAL_ERROR "${target} (src/${folder}) links ${lib} (src/${there}), "
            "which cmake/layers.txt does not put below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# vx_check_sources([elsewhere...]): stops the configure when a .cpp of src/
# is in no target of this build and not among `elsewhere` (what the other
# builds compile), so that a new file is never silently left out.
function(vx_check_sources)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
  set(built)
  foreach(source ${ARGN})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_SOURCE_DIR}/${source})
    endif()
    list(APPEND built ${source})
  endforeach()
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${CMAKE_SOURCE_DIR}/${source})
      endif()
      list(APPEND built ${source})
    endforeach()
  endforeach()
  set(missing)
  foreach(source ${all})
    if(NOT source IN_LIST built)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
      list(APPEND missing ${rel})
    endif()
  endforeach()
  if(missing)
    string(REPLACE ";" ", " missing "${missing}")
    message(FATAL_ERROR "No library or program builds ${missing}: add it to one (CMakeLists.txt)")
  endif()
endfunction()

# The tests' own sources are set-up and checks around the game's code, which
# keeps its build's optimization. Unoptimized, and each folder's files
# compiled as one (a unity build: the test framework's headers are read once
# a folder, not once a file), they build in a third of the time, for a
# seventh more CPU when the tests run. So a name at file scope is one
# folder's: two files cannot both define it.
set(VX_TEST_OPTIMIZE -O0 CACHE STRING "The optimization of the tests' own sources")
option(VX_TEST_UNITY "Compile each test folder's sources as one" ON)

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
  target_compile_options(${name} PRIVATE ${VX_TEST_OPTIMIZE})
  if(VX_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # A fixture in a file's unnamed namespace is that file's own; GCC, seeing
    # the file included by another, warns of every test built on it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VX_BINARY_DIR="${CMAKE_BINARY_DIR}" VX_RUN_DIR="${VX_RUN_DIR}")
  # The canary home (below) through a launcher: the discovered tests' list
  # of properties cannot carry a list such as the environment.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${VX_TEST_HOME_ENV}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${VX_RUN_DIR} DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED home_canary)
endfunction()

# The home every test runs with: a canary (tests/home_canary.py) that a test
# reading or writing the player's files would change, checked after the run.
# A test that runs a game gives it scratch directories of its own; this is
# what it would touch if it forgot.
set(VX_TEST_HOME ${CMAKE_BINARY_DIR}/canary-home)
set(VX_TEST_HOME_ENV
  "HOME=${VX_TEST_HOME};XDG_CONFIG_HOME=${VX_TEST_HOME}/.config;XDG_DATA_HOME=${VX_TEST_HOME}/.local/share")

# vx_guard_home(): every test added so far in the calling directory (other
# than the canary's own) runs with the canary home and after its set-up.
function(vx_guard_home)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t ${tests})
    if(NOT t MATCHES "^home_canary_")
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT ${VX_TEST_HOME_ENV})
      set_property(TEST ${t} APPEND PROPERTY FIXTURES_REQUIRED home_canary)
    endif()
  endforeach()
endfunction()
