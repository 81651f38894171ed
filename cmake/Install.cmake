# Installing the desktop game, and its packages: cpack makes the .deb, the
# RPM (where rpmbuild is found) and a .tar.gz of the same installed tree;
# cpack --config CPackSourceConfig.cmake the source package.
#
#   games/vornix, games/vornix-headless   the game and the replay tool
#   share/games/vornix/data/              the generated data, a pristine copy
#   share/applications/vornix.desktop
#   share/icons/hicolor/NxN/apps/vornix.png, scalable/apps/vornix.svg
#   share/metainfo/org.vornix.vornix.metainfo.xml
#   share/man/man6/vornix.6.gz, vornix-headless.6.gz
#   share/doc/vornix/copyright, changelog.gz
#
# A program in PREFIX/games/ finds its data in PREFIX/share/games/vornix/
# (platform/File.h), the places a distribution keeps games in.
if(NOT TARGET vornix OR NOT TARGET mkassets)
  return()
endif()

set(VX_APP_ID org.vornix.vornix)
set(VX_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
# The Maintainer of the packages: a distribution puts its own here.
set(VX_PACKAGE_CONTACT "The Vornix Team <team@vornix.example.org>" CACHE STRING
  "The packages' maintainer, as Name <address>")

# The shipped data comes from its own run of the generator: the run
# directory's hiscores.dat holds whatever was played there.
add_custom_target(dist_data ALL
  COMMAND mkassets ${VX_DIST_DIR}/data
  DEPENDS mkassets
  COMMENT "Generating the data to install"
  VERBATIM)

# The release day in the forms the files want: "December 2026" for the man
# pages, RFC 2822 for the changelog (the weekday by Zeller's rule).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _date "${VX_RELEASE_DATE}")
if(NOT _date)
  message(FATAL_ERROR "VX_RELEASE_DATE is not YYYY-MM-DD: ${VX_RELEASE_DATE}")
endif()
set(_year ${CMAKE_MATCH_1})
math(EXPR _month "1${CMAKE_MATCH_2} - 100")
math(EXPR _day "1${CMAKE_MATCH_3} - 100")
set(_months January February March April May June July August September October November December)
math(EXPR _mi "${_month} - 1")
list(GET _months ${_mi} _month_name)
string(SUBSTRING ${_month_name} 0 3 _mon)
if(_month LESS 3)
  math(EXPR _zm "${_month} + 12")
  math(EXPR _zy "${_year} - 1")
else()
  set(_zm ${_month})
  set(_zy ${_year})
endif()
math(EXPR _wd "(${_day} + (13 * (${_zm} + 1)) / 5 + ${_zy} + ${_zy} / 4 - ${_zy} / 100 + ${_zy} / 400) % 7")
set(_weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET _weekdays ${_wd} _weekday)
set(VX_RELEASE_MONTH "${_month_name} ${_year}")
set(VX_RELEASE_RFC2822 "${_weekday}, ${_day} ${_mon} ${_year} 12:00:00 +0000")

configure_file(${CMAKE_SOURCE_DIR}/packaging/${VX_APP_ID}.metainfo.xml.in
  ${VX_DIST_DIR}/${VX_APP_ID}.metainfo.xml @ONLY)
# The machine-readable copyright, its licence text taken from LICENSE.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE _licence)
string(FIND "${_licence}" "Permission is hereby" _start)
string(SUBSTRING "${_licence}" ${_start} -1 _licence)
string(STRIP "${_licence}" _licence)
string(REGEX REPLACE "\n\n" "\n.\n" _licence "${_licence}")
string(REGEX REPLACE "\n" "\n " VX_LICENSE_TEXT " ${_licence}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${VX_DIST_DIR}/copyright @ONLY)

# The man pages and the changelog, compressed as a distribution ships them
# (-n: no name or time inside, so the same sources give the same bytes).
find_program(VX_GZIP gzip REQUIRED)
set(VX_GZIPPED)
foreach(doc vornix.6 vornix-headless.6 changelog)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${doc}.in ${VX_DIST_DIR}/${doc} @ONLY)
  add_custom_command(OUTPUT ${VX_DIST_DIR}/${doc}.gz
    COMMAND ${VX_GZIP} -9nkf ${VX_DIST_DIR}/${doc}
    DEPENDS ${VX_DIST_DIR}/${doc}
    VERBATIM)
  list(APPEND VX_GZIPPED ${VX_DIST_DIR}/${doc}.gz)
endforeach()
add_custom_target(dist_docs ALL DEPENDS ${VX_GZIPPED})

install(TARGETS vornix vornix-headless RUNTIME DESTINATION games)
# A stripped install (cpack, cmake --install --strip) also drops the
# compiler's .comment notes, as distributions strip their programs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program vornix vornix-headless)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/\${program}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"objcopy could not drop the .comment section of \${program}\")
      endif()
    endforeach()
  endif()")
install(DIRECTORY ${VX_DIST_DIR}/data DESTINATION share/games/vornix)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vornix.desktop DESTINATION share/applications)
foreach(size ${VX_ICON_SIZES})
  install(FILES ${VX_ICON_DIR}/vornix-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vornix.png)
endforeach()
install(FILES ${VX_ICON_DIR}/vornix.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${VX_DIST_DIR}/${VX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${VX_DIST_DIR}/vornix.6.gz ${VX_DIST_DIR}/vornix-headless.6.gz DESTINATION share/man/man6)
install(FILES ${VX_DIST_DIR}/copyright ${VX_DIST_DIR}/changelog.gz DESTINATION share/doc/vornix)

find_program(VX_RPMBUILD rpmbuild)
set(CPACK_GENERATOR DEB TGZ)
if(VX_RPMBUILD)
  list(APPEND CPACK_GENERATOR RPM)
endif()
set(CPACK_PACKAGE_NAME vornix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vornix Team")
set(CPACK_PACKAGE_CONTACT "${VX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game: eat the pills, dodge the ghosts")
# Lines of at most 79 characters; an empty line parts two paragraphs.
set(CPACK_PACKAGE_DESCRIPTION "Steer a small creature through a maze, eating pills, four super pills and a
bonus item that shows up once per level, while four ghosts leave the box in
the middle of the maze and hunt you. A super pill makes the ghosts edible for
a while; every 100,000 points give an extra life, each cleared maze raises the
level, and the five best scores are kept with their names.

It plays with the keyboard, the mouse or a game controller, full screen or in
a window. vornix-headless, also in the package, runs the game without a
window to replay a game recorded with vornix --record.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
# The tarball is the installed tree itself: usr/games/vornix and so on.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/CPackOptions.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The SDL2 runtime library and the C/C++ libraries, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories the system owns (cpack would otherwise give them the mode of
# the build machine's umask).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The same files as the .deb: no /usr/lib/.build-id links.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none")
# The directories the system's own packages own stay out of this one's list.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/games /usr/share/games /usr/share/applications /usr/share/metainfo /usr/share/man /usr/share/man/man6
  /usr/share/doc /usr/share/icons /usr/share/icons/hicolor)
foreach(size ${VX_ICON_SIZES} scalable)
  if(NOT size STREQUAL "scalable")
    set(size ${size}x${size})
  endif()
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/icons/hicolor/${size} /usr/share/icons/hicolor/${size}/apps)
endforeach()

# The source package: what git holds, without the build trees.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vornix-${PROJECT_VERSION})
# (Each regular expression is written out once more into the config file,
# hence the doubled escapes.)
string(REGEX REPLACE "([][+.*()^$?|])" "\\\\\\\\\\1" _source_re "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*()^$?|])" "\\\\\\\\\\1" _binary_re "${CMAKE_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${_source_re}/\\\\.git(/|$)" "^${_source_re}/build[^/]*(/|$)" "^${_binary_re}(/|$)"
  "\\\\.swp$" "/__pycache__/")
include(CPack)
