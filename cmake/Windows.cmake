# The Windows build (cmake/mingw-w64.cmake): the headless driver
# vornix-headless.exe over the same headless machine.
vx_library(vx_driver src/driver/Driver.cpp DEPS vx_driver_formats vx_platform_headless vx_platform)
add_executable(vornix-headless src/main/vornix-headless.cpp)
target_link_libraries(vornix-headless PRIVATE vx_driver ${VX_GAME_LIBS} vx_platform_headless)

# The game: the desktop's entry on the Windows backend, one .exe with its
# icon and version in its resources, a windowed program (no console of its
# own).
enable_language(RC)
set(VX_WIN_ICONS "" CACHE PATH "The directory mkassets --icons wrote (vornix.ico)")
if(NOT VX_WIN_ICONS OR NOT EXISTS ${VX_WIN_ICONS}/vornix.ico)
  message(FATAL_ERROR "VX_WIN_ICONS must name a directory holding vornix.ico from mkassets --icons (got '${VX_WIN_ICONS}')")
endif()
set(VX_WIN_ICON ${VX_WIN_ICONS}/vornix.ico)
configure_file(src/platform/win32/Vornix.rc.in ${CMAKE_BINARY_DIR}/Vornix.rc @ONLY)

vx_library(vx_platform_win32 ${VX_WIN32_SOURCES} DEPS vx_platform)
target_link_libraries(vx_platform_win32 PUBLIC winmm shell32)

add_executable(vornix WIN32 src/main/vornix-windows.cpp ${VX_DESKTOP_SOURCES} ${CMAKE_BINARY_DIR}/Vornix.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/Vornix.rc APPEND PROPERTY OBJECT_DEPENDS ${VX_WIN_ICON})
target_link_libraries(vornix PRIVATE vx_driver_formats ${VX_GAME_LIBS} vx_platform_win32)

# What a Windows player downloads: vornix-VERSION-win64.zip (the .exe, data\,
# the licence and a short readme in one folder) and, where makensis is
# installed, vornix-VERSION-win64-setup.exe (packaging/windows/vornix.nsi).
set(VX_WIN_DATA "" CACHE PATH "The generated data/ directory the packages ship")
if(VX_WIN_DATA)
  set(VX_WIN_PACKAGE vornix-${PROJECT_VERSION}-win64)
  set(VX_WIN_STAGE ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE})
  configure_file(LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
  configure_file(packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  file(GLOB vx_win_data_files CONFIGURE_DEPENDS ${VX_WIN_DATA}/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VX_WIN_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_WIN_STAGE}/data
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vornix> ${CMAKE_BINARY_DIR}/LICENSE.txt
      ${CMAKE_BINARY_DIR}/README.txt ${VX_WIN_STAGE}/
    COMMAND ${CMAKE_COMMAND} -E copy ${vx_win_data_files} ${VX_WIN_STAGE}/data/
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}.zip
    COMMAND ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}.zip --format=zip ${VX_WIN_PACKAGE}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS vornix ${vx_win_data_files} ${CMAKE_BINARY_DIR}/LICENSE.txt ${CMAKE_BINARY_DIR}/README.txt
    COMMENT "Packing ${VX_WIN_PACKAGE}.zip"
    VERBATIM)
  set(vx_win_packages ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}.zip)
  find_program(VX_MAKENSIS makensis)
  if(VX_MAKENSIS)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}-setup.exe
      COMMAND ${VX_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${VX_WIN_STAGE}
        -DOUTFILE=${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}-setup.exe ${CMAKE_SOURCE_DIR}/packaging/windows/vornix.nsi
      DEPENDS ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}.zip ${CMAKE_SOURCE_DIR}/packaging/windows/vornix.nsi
      COMMENT "Making ${VX_WIN_PACKAGE}-setup.exe with makensis"
      VERBATIM)
    list(APPEND vx_win_packages ${CMAKE_BINARY_DIR}/${VX_WIN_PACKAGE}-setup.exe)
  else()
    message(STATUS "makensis not found: no installer (Debian: nsis)")
  endif()
  add_custom_target(windows_packages ALL DEPENDS ${vx_win_packages})
endif()
