# Read by cpack for each generator: the zip holds one folder, quarnel-<version>-windows-x64; the
# installer is quarnel-<version>-setup.exe beside it.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "quarnel-${CPACK_PACKAGE_VERSION}-setup")
endif()
