# Read by cpack for each generator: the installer is quarnel-<version>-setup.exe beside the zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "quarnel-${CPACK_PACKAGE_VERSION}-setup")
endif()
