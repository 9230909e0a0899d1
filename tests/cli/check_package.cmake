# Builds the Debian package, unpacks it into a folder of its own and checks what it installs: the
# files in their places, the desktop entry and the AppStream metadata by their validators, the
# dependencies, and the unpacked program itself, which needs no display for --version and info
# and finds its unpacked tile set.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DCPACK=<cpack> -DVERSION=<x.y> -P check_package.cmake

set(app_id io.github.quarnel.Quarnel)

function(need program)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    message(FATAL_ERROR "${program} is not installed (setup.sh installs it)")
  endif()
  set(${program} ${found_${program}} PARENT_SCOPE)
endfunction()
need(dpkg-deb)
need(desktop-file-validate)
need(appstreamcli)
need(gzip)

# Runs a command that has to succeed; its output lands in `out`.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${shown} failed (${status}):\n${output}${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(expect text part what)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${part}\" is missing from:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
run(ignored ${CPACK} -G DEB -B ${WORK_DIR}/cpack --config ${BUILD_DIR}/CPackConfig.cmake)
file(GLOB debs ${WORK_DIR}/cpack/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${debs}")
endif()
set(root ${WORK_DIR}/root)
run(ignored ${dpkg-deb} -x ${debs} ${root})

# The dependencies dpkg-shlibdeps found in the executable.
run(depends ${dpkg-deb} -f ${debs} Depends)
foreach(library libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libgif7)
  expect("${depends}" "${library} (" "Depends")
endforeach()

set(tiles ${root}/usr/share/quarnel/EAW_tailes)
foreach(file
    usr/bin/quarnel
    usr/share/applications/${app_id}.desktop
    usr/share/metainfo/${app_id}.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/${app_id}.svg
    usr/share/man/man1/quarnel.1.gz)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "the package has no ${file}")
  endif()
endforeach()
file(GLOB thumbnails ${tiles}/gif32/*.gif)
file(GLOB pictures ${tiles}/gif64/*.gif)
list(LENGTH thumbnails thumbnail_count)
list(LENGTH pictures picture_count)
if(NOT thumbnail_count EQUAL 68 OR NOT picture_count EQUAL 239)
  message(FATAL_ERROR "the tile set has ${thumbnail_count} thumbnails and ${picture_count} tiles, not 68 and 239")
endif()

run(ignored ${desktop-file-validate} ${root}/usr/share/applications/${app_id}.desktop)
run(ignored ${appstreamcli} validate --no-net ${root}/usr/share/metainfo/${app_id}.metainfo.xml)
run(manual ${gzip} -dc ${root}/usr/share/man/man1/quarnel.1.gz)
expect("${manual}" ".SH SYNOPSIS" "man page")
expect("${manual}" "import\\-heights PICTURE HEIGHTS" "man page")
expect("${manual}" "quarnel ${VERSION}" "man page")

# The unpacked program, with no display to open and no tile set in HOME.
set(quarnel ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME=${WORK_DIR}/home
    ${root}/usr/bin/quarnel)
run(version ${quarnel} --version)
if(NOT version STREQUAL "quarnel ${VERSION}\n")
  message(FATAL_ERROR "quarnel --version printed \"${version}\"")
endif()

# A map of 204,800 bytes of 66 ("B"): element 68 facing E everywhere, tile 682.gif.
string(REPEAT "B" 204800 codes)
file(WRITE ${WORK_DIR}/east.tm "${codes}")
set(row "       68        0  204,800        0        0  204,800")
run(info ${quarnel} info --tiles ${tiles} ${WORK_DIR}/east.tm)
expect("${info}" "${row}" "quarnel info --tiles")
expect("${info}" "Tiles \"${tiles}\": the map shows 1 picture, and every one can be read." "quarnel info --tiles")
# Without --tiles, the program finds the set where the package put it beside its own folder.
run(info ${quarnel} info ${WORK_DIR}/east.tm)
expect("${info}" "Tiles \"${tiles}\": the map shows 1 picture, and every one can be read." "quarnel info")
message(STATUS "the package holds")
