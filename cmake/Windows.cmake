# The Windows build (cmake/mingw-w64.cmake): the headless driver
# vornix-headless.exe over the same headless machine.
vx_library(vx_driver src/driver/Driver.cpp DEPS vx_driver_formats vx_platform_headless vx_platform)
add_executable(vornix-headless src/main/vornix-headless.cpp)
target_link_libraries(vornix-headless PRIVATE vx_driver ${VX_GAME_LIBS} vx_platform_headless)
