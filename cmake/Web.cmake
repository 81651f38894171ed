# The web build (emcmake cmake ...): the game on the web backend as a page in
# ${CMAKE_BINARY_DIR}/site: index.html, vornix.js, vornix.wasm and
# vornix.data (the game's data/, packaged), each large file also gzipped,
# the icons, the web app manifest and the offline worker. VX_WEB_DATA names
# the data directory to package, VX_WEB_ICONS the icons (both made by a
# native mkassets).
set(VX_WEB_DATA "" CACHE PATH "The data/ directory to package with the page")
if(NOT VX_WEB_DATA OR NOT EXISTS ${VX_WEB_DATA}/title.bmp)
  message(FATAL_ERROR "VX_WEB_DATA must name a generated data/ directory (got '${VX_WEB_DATA}')")
endif()
set(VX_WEB_ICONS "" CACHE PATH "The icons made by mkassets --icons")
if(NOT VX_WEB_ICONS OR NOT EXISTS ${VX_WEB_ICONS}/vornix-256.png)
  message(FATAL_ERROR "VX_WEB_ICONS must name a directory made by mkassets --icons (got '${VX_WEB_ICONS}')")
endif()

set(VX_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(VX_WEB_SRC ${CMAKE_SOURCE_DIR}/src/platform/web)
file(MAKE_DIRECTORY ${VX_SITE_DIR})

vx_module(vx_platform_web src/platform/web)

# The headless machine is not part of the page.
set_target_properties(vx_platform_headless PROPERTIES EXCLUDE_FROM_ALL TRUE)

add_executable(vornix-web ${VX_PAGE_SOURCES})
target_link_libraries(vornix-web PRIVATE vx_driver_formats ${VX_GAME_LIBS} vx_platform_web)
set_target_properties(vornix-web PROPERTIES
  OUTPUT_NAME vornix SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VX_SITE_DIR})
# The game's loop blocks; ASYNCIFY lets Sys_PassEnd give the page its thread
# back. Only calls that reach the sleep are instrumented (the path from
# main() through the main loop is made of direct calls).
target_link_options(vornix-web PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1
  "-sASYNCIFY_IMPORTS=['vxWaitFrame','vxYield']"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  --js-library ${VX_WEB_SRC}/WebPage.js)
set_property(TARGET vornix-web APPEND PROPERTY LINK_DEPENDS ${VX_WEB_SRC}/WebPage.js)

# The data: a package of its own (vornix-data.js loads vornix.data into
# /data before the game starts), so other data makes another page without
# linking again (the web tests make pages with data of their own).
find_program(VX_FILE_PACKAGER file_packager PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools
  NO_DEFAULT_PATH)
file(GLOB VX_WEB_DATA_FILES CONFIGURE_DEPENDS ${VX_WEB_DATA}/*)
add_custom_command(OUTPUT ${VX_SITE_DIR}/vornix.data ${VX_SITE_DIR}/vornix-data.js
  COMMAND ${VX_FILE_PACKAGER} ${VX_SITE_DIR}/vornix.data --preload ${VX_WEB_DATA}@/data
    --exclude *.new --js-output=${VX_SITE_DIR}/vornix-data.js
  DEPENDS ${VX_WEB_DATA_FILES}
  COMMENT "Packaging the page's data"
  VERBATIM)
add_custom_target(vornix-web-data ALL DEPENDS ${VX_SITE_DIR}/vornix.data ${VX_SITE_DIR}/vornix-data.js)

# The page around the game.
set(VX_PAGE_FILES index.html page.js page.css manifest.webmanifest)
set(VX_PAGE_OUTPUTS)
foreach(name ${VX_PAGE_FILES})
  add_custom_command(OUTPUT ${VX_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${VX_WEB_SRC}/site/${name} ${VX_SITE_DIR}/${name}
    DEPENDS ${VX_WEB_SRC}/site/${name}
    VERBATIM)
  list(APPEND VX_PAGE_OUTPUTS ${VX_SITE_DIR}/${name})
endforeach()
set(VX_SITE_ICONS)
foreach(size 32 64 128 256)
  add_custom_command(OUTPUT ${VX_SITE_DIR}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${VX_WEB_ICONS}/vornix-${size}.png ${VX_SITE_DIR}/icon-${size}.png
    DEPENDS ${VX_WEB_ICONS}/vornix-${size}.png
    VERBATIM)
  list(APPEND VX_PAGE_OUTPUTS ${VX_SITE_DIR}/icon-${size}.png)
  list(APPEND VX_SITE_ICONS icon-${size}.png)
endforeach()

# The packed files, the version and the worker, after everything else. The
# worker fetches the small files when it is installed (the icons the browser
# asks for only when it installs the page); the page keeps the large ones.
find_program(VX_PYTHON NAMES python3 REQUIRED)
set(VX_SITE_SHELL index.html page.js page.css manifest.webmanifest icon-32.png)
set(VX_SITE_OTHER icon-64.png icon-128.png icon-256.png)
set(VX_SITE_LARGE vornix-data.js vornix.js vornix.wasm vornix.data)
set(VX_SITE_MADE ${VX_SITE_DIR}/build.js ${VX_SITE_DIR}/sw.js ${VX_SITE_DIR}/vornix-data.js.gz
  ${VX_SITE_DIR}/vornix.js.gz ${VX_SITE_DIR}/vornix.wasm.gz ${VX_SITE_DIR}/vornix.data.packed)
add_custom_command(OUTPUT ${VX_SITE_MADE}
  COMMAND ${VX_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web_site.py ${VX_SITE_DIR} ${VX_WEB_SRC}/site/sw.js.in
    --shell ${VX_SITE_SHELL} --large ${VX_SITE_LARGE} --other ${VX_SITE_OTHER} --png ${VX_SITE_ICONS}
  DEPENDS ${VX_PAGE_OUTPUTS} ${VX_SITE_DIR}/vornix.data ${VX_SITE_DIR}/vornix-data.js vornix-web
    ${VX_WEB_SRC}/site/sw.js.in ${CMAKE_SOURCE_DIR}/scripts/web_site.py
  COMMENT "Packing the site, its version and its offline worker"
  VERBATIM)
add_custom_target(vornix-web-page ALL DEPENDS ${VX_SITE_MADE})
