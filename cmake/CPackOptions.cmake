# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE). The
# source package lists the source tree as its installed directory.
if(NOT CPACK_INSTALLED_DIRECTORIES)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
if(CPACK_GENERATOR STREQUAL "TGZ" AND NOT CPACK_INSTALLED_DIRECTORIES)
  # The binary tarball is the installed tree as it is, usr/ at the top, to
  # unpack into /. (The source package keeps its vornix-VERSION/ folder.)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
