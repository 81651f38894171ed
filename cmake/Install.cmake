# Installing the desktop game, and its Debian package (cpack -G DEB).
#
#   bin/vornix
#   share/vornix/data/                    the generated data, a pristine copy
#   share/applications/vornix.desktop
#   share/icons/hicolor/NxN/apps/vornix.png
#   share/metainfo/org.vornix.Vornix.metainfo.xml
#   share/man/man6/vornix.6
#   share/doc/vornix/copyright            the licence
if(NOT TARGET vornix OR NOT TARGET mkassets)
  return()
endif()

set(VX_APP_ID org.vornix.Vornix)
set(VX_DIST_DIR ${CMAKE_BINARY_DIR}/dist)

# The shipped data comes from its own run of the generator: the run
# directory's hiscores.dat holds whatever was played there.
add_custom_target(dist_data ALL
  COMMAND mkassets ${VX_DIST_DIR}/data
  DEPENDS mkassets
  COMMENT "Generating the data to install"
  VERBATIM)

configure_file(${CMAKE_SOURCE_DIR}/packaging/${VX_APP_ID}.metainfo.xml.in
  ${VX_DIST_DIR}/${VX_APP_ID}.metainfo.xml @ONLY)
set(VX_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/vornix.6.in ${VX_DIST_DIR}/vornix.6 @ONLY)

install(TARGETS vornix RUNTIME DESTINATION bin)
install(DIRECTORY ${VX_DIST_DIR}/data DESTINATION share/vornix)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vornix.desktop DESTINATION share/applications)
foreach(size ${VX_ICON_SIZES})
  install(FILES ${VX_ICON_DIR}/vornix-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vornix.png)
endforeach()
install(FILES ${VX_DIST_DIR}/${VX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${VX_DIST_DIR}/vornix.6 DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/vornix RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vornix Team")
set(CPACK_PACKAGE_CONTACT "The Vornix Team <team@vornix.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game: eat the pills, dodge the ghosts")
set(CPACK_PACKAGE_DESCRIPTION "Steer a small creature through a maze, eating pills, super pills and a bonus item while four ghosts hunt you. The five best scores are kept in your home directory.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The SDL2 runtime library and the C/C++ libraries, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
