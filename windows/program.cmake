# The Windows program, included from app/CMakeLists.txt: a GUI executable (no console window of
# its own) with its icon and version, and one folder holding all it needs to run from anywhere:
# the Qt and compiler runtime DLLs, Qt's platform, style and picture plugins, the tile set, the
# README and the licence. cpack writes it as a zip and as an NSIS installer.
set_target_properties(quarnel PROPERTIES WIN32_EXECUTABLE ON)
set(quarnel_icon ${PROJECT_SOURCE_DIR}/app/quarnel.ico)
configure_file(${PROJECT_SOURCE_DIR}/app/quarnel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quarnel.rc @ONLY)
target_sources(quarnel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quarnel.rc)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

# Qt's libraries and the plugins it loads from folders beside the executable. Every DLL is
# listed in quarnel_dlls (as installed) to be stripped with the executable.
set(quarnel_dlls)
foreach(library IN ITEMS Core Gui Widgets)
  install(FILES $<TARGET_FILE:Qt6::${library}> DESTINATION .)
  list(APPEND quarnel_dlls Qt6${library}.dll)
endforeach()
foreach(plugin IN ITEMS platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin
                        imageformats:QGifPlugin imageformats:QJpegPlugin imageformats:QICOPlugin)
  string(REPLACE ":" ";" plugin ${plugin})
  list(GET plugin 0 folder)
  list(GET plugin 1 name)
  if(TARGET Qt6::${name})
    install(FILES $<TARGET_FILE:Qt6::${name}> DESTINATION ${folder})
    list(APPEND quarnel_dlls "${folder}/$<TARGET_FILE_NAME:Qt6::${name}>")
  elseif(name STREQUAL "QWindowsIntegrationPlugin")
    message(FATAL_ERROR "Qt has no Windows platform plugin: the program could not start")
  endif()
endforeach()

# libpng's DLL lies in the bin folder beside its import library; zlib and the compiler's runtime
# where the compiler finds its libraries (Debian's MinGW) or beside the compiler (Qt's MinGW).
get_filename_component(quarnel_png_dir ${PNG_LIBRARY_RELEASE} DIRECTORY)
if(NOT quarnel_png_dir)
  get_filename_component(quarnel_png_dir ${PNG_LIBRARY} DIRECTORY)
endif()
if(MINGW)
  set(quarnel_runtime_dlls libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
endif()
get_filename_component(quarnel_compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
foreach(dll IN ITEMS libpng16.dll zlib1.dll ${quarnel_runtime_dlls})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    string(MAKE_C_IDENTIFIER "QUARNEL_DLL_${dll}" variable)
    find_file(${variable} ${dll} HINTS ${quarnel_png_dir}/../bin ${quarnel_png_dir} ${quarnel_compiler_dir}
              NO_CMAKE_FIND_ROOT_PATH)
    set(found ${${variable}})
  endif()
  if(NOT found)
    message(FATAL_ERROR "${dll} not found: the program could not start without it")
  endif()
  install(FILES ${found} DESTINATION .)
  list(APPEND quarnel_dlls ${dll})
endforeach()
# Debian's runtime DLLs carry their debugging information; the zip and the installer need none.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(dll IN ITEMS ${quarnel_dlls})
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${dll}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()
if(MSVC)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
  include(InstallRequiredSystemLibraries)
endif()

# The zip and the installer. The installer puts the folder under Program Files, adds a Start menu
# entry and an uninstaller, and opens .tm and .hm files with Quarnel.
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR "The Quarnel team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terrain editor for European Air War")
set(CPACK_PACKAGE_FILE_NAME quarnel-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quarnel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quarnel)
set(CPACK_PACKAGE_EXECUTABLES quarnel Quarnel)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP NSIS)
# A 64-bit installer: Debian's NSIS has the stubs for it, and a 64-bit program needs 64-bit Windows
# anyway (Wine without its 32-bit part runs only these).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME Quarnel)
set(CPACK_NSIS_DISPLAY_NAME Quarnel)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${quarnel_icon})
set(CPACK_NSIS_MUI_UNIICON ${quarnel_icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME quarnel.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN quarnel.exe)
# Each kind of file under a class of its own; the uninstaller takes both away again, and an
# extension only while it still names Quarnel's class (another program may have taken it since).
set(quarnel_classes "tm:Quarnel.Map:European Air War tile map" "hm:Quarnel.Heights:European Air War height map")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "")
foreach(class IN LISTS quarnel_classes)
  string(REPLACE ":" ";" class ${class})
  list(GET class 0 extension)
  list(GET class 1 id)
  list(GET class 2 description)
  string(APPEND CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
    WriteRegStr SHCTX 'Software\\\\Classes\\\\.${extension}' '' '${id}'
    WriteRegStr SHCTX 'Software\\\\Classes\\\\${id}' '' '${description}'
    WriteRegStr SHCTX 'Software\\\\Classes\\\\${id}\\\\DefaultIcon' '' '$INSTDIR\\\\quarnel.exe,0'
    WriteRegStr SHCTX 'Software\\\\Classes\\\\${id}\\\\shell\\\\open\\\\command' '' '\\\"$INSTDIR\\\\quarnel.exe\\\" \\\"%1\\\"'")
  string(APPEND CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
    ReadRegStr $0 SHCTX 'Software\\\\Classes\\\\.${extension}' ''
    StrCmp $0 '${id}' 0 +2
    DeleteRegKey SHCTX 'Software\\\\Classes\\\\.${extension}'
    DeleteRegKey SHCTX 'Software\\\\Classes\\\\${id}'")
endforeach()
# Explorer shows the new icons and the "open with" at once.
string(APPEND CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
string(APPEND CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
# The uninstaller takes away the key the installer keeps its folder in; this, run after it, takes
# the publisher's key that holds it too.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'")
# The installer is named apart from the zip.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/windows/cpack-names.cmake)
include(CPack)
