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
