# Builds the Debian package as a system's package is built (installed under /usr), unpacks it into
# a folder of its own and checks what it installs: lintian finds no error and no warning; the
# files are in their places; the desktop entry and the AppStream metadata pass their validators;
# the file types resolve; the bash completion completes; the man page names the installed tile
# folder; and the unpacked program itself needs no display for --version and info and finds its
# unpacked tile set.
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch> -DGENERATOR=<generator> -DCPACK=<cpack>
#         -DVERSION=<x.y> -P check_package.cmake

cmake_policy(VERSION 3.25)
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
need(lintian)
need(update-mime-database)
need(gio)
need(bash)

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
# A build of its own for the prefix the package installs under, which the executable, its help
# and its man page name. Only what the package holds is built.
set(build ${WORK_DIR}/build)
run(ignored ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=/usr -DQUARNEL_BENCH=OFF)
run(ignored ${CMAKE_COMMAND} --build ${build} --parallel 4 --target quarnel quarnel_man quarnel_changelog)
run(ignored ${CPACK} -G DEB -B ${WORK_DIR}/cpack --config ${build}/CPackConfig.cmake)
file(GLOB debs ${WORK_DIR}/cpack/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${debs}")
endif()

# Debian's own check of the package: no error and no warning.
execute_process(COMMAND ${lintian} --fail-on error,warning ${debs} RESULT_VARIABLE status OUTPUT_VARIABLE tags
                ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian found errors or warnings (${status}):\n${tags}")
endif()

run(section ${dpkg-deb} -f ${debs} Section)
run(homepage ${dpkg-deb} -f ${debs} Homepage)
if(NOT section STREQUAL "graphics\n" OR NOT homepage STREQUAL "https://github.com/quarnel/quarnel\n")
  message(FATAL_ERROR "the package's Section is \"${section}\" and its Homepage \"${homepage}\"")
endif()
# The dependencies dpkg-shlibdeps found in the executable.
run(depends ${dpkg-deb} -f ${debs} Depends)
foreach(library libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libgif7)
  expect("${depends}" "${library} (" "Depends")
endforeach()

set(root ${WORK_DIR}/root)
run(ignored ${dpkg-deb} -x ${debs} ${root})
set(tiles ${root}/usr/share/quarnel/EAW_tailes)
foreach(file
    usr/bin/quarnel
    usr/share/applications/${app_id}.desktop
    usr/share/metainfo/${app_id}.metainfo.xml
    usr/share/mime/packages/${app_id}.xml
    usr/share/icons/hicolor/scalable/apps/${app_id}.svg
    usr/share/bash-completion/completions/quarnel
    usr/share/doc/quarnel/copyright
    usr/share/doc/quarnel/changelog.gz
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
file(READ ${root}/usr/share/doc/quarnel/copyright copyright)
expect("${copyright}" "License: GPL-3+" "copyright")
file(READ ${root}/usr/share/metainfo/${app_id}.metainfo.xml metainfo)
expect("${metainfo}" "<project_license>GPL-3.0-or-later</project_license>" "AppStream metadata")

# The desktop entry opens both kinds of file, and the window it starts is the entry's.
set(entry ${root}/usr/share/applications/${app_id}.desktop)
run(ignored ${desktop-file-validate} ${entry})
file(READ ${entry} desktop)
expect("${desktop}" "MimeType=application/x-eaw-tile-map;application/x-eaw-height-map;\n" "desktop entry")
expect("${desktop}" "StartupWMClass=quarnel\n" "desktop entry")
run(ignored ${appstreamcli} validate --no-net ${root}/usr/share/metainfo/${app_id}.metainfo.xml)

# A map file and a height file resolve to their types from the installed definitions alone.
file(MAKE_DIRECTORY ${WORK_DIR}/data/mime/packages)
file(COPY ${root}/usr/share/mime/packages/${app_id}.xml DESTINATION ${WORK_DIR}/data/mime/packages)
run(ignored ${update-mime-database} ${WORK_DIR}/data/mime)
string(REPEAT "B" 204800 codes)
file(WRITE ${WORK_DIR}/x.tm "${codes}")
file(WRITE ${WORK_DIR}/x.hm "${codes}${codes}")
foreach(pair "x.tm|application/x-eaw-tile-map" "x.hm|application/x-eaw-height-map")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 type)
  run(info ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK_DIR}/data XDG_DATA_DIRS=${WORK_DIR}/data GIO_USE_VFS=local
      ${gio} info --attributes=standard::content-type ${WORK_DIR}/${name})
  expect("${info}" "standard::content-type: ${type}\n" "the type of ${name}")
endforeach()

# The completion offers the commands and each command's options.
set(completion ${root}/usr/share/bash-completion/completions/quarnel)
foreach(case "quarnel ex|export" "quarnel import-heights --f|--force" "quarnel diff --|--map --heights --png --help"
        "quarnel --sc|" "quarnel export --sc|--scale" "quarnel import-m|import-map"
        "quarnel import-map --p|--print-legend" "quarnel export --heights --bytes b|both")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 line)
  list(GET case 1 wanted)
  # Lines, not semicolons, which would split the command into a CMake list.
  string(JOIN "\n" script "source '${completion}'" "COMP_WORDS=(${line})" "COMP_CWORD=$((\${#COMP_WORDS[@]} - 1))"
         "_quarnel" "echo \"\${COMPREPLY[*]}\"")
  run(got ${bash} --norc -c "${script}")
  if(NOT got STREQUAL "${wanted}\n")
    message(FATAL_ERROR "completing \"${line}\" gave \"${got}\", not \"${wanted}\"")
  endif()
endforeach()

# The man page: the synopsis, the JSON shape, the installed tile folder and the other pages.
run(manual ${gzip} -dc ${root}/usr/share/man/man1/quarnel.1.gz)
foreach(part ".SH SYNOPSIS" "import\\-heights PICTURE HEIGHTS" "import\\-map" ".SH \"LEGEND FILES\"" "quarnel ${VERSION}"
        ".SH \"JSON OUTPUT\"" ".B format\n1." ".SH FILES" ".I /usr/share/quarnel/EAW_tailes\n" ".SH \"SEE ALSO\"")
  expect("${manual}" "${part}" "man page")
endforeach()
string(FIND "${manual}" "/usr/local" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the man page names /usr/local")
endif()

# The unpacked program, with no display to open and no tile set in HOME.
set(quarnel ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME=${WORK_DIR}/home
    ${root}/usr/bin/quarnel)
run(version ${quarnel} --version)
if(NOT version STREQUAL "quarnel ${VERSION}\n")
  message(FATAL_ERROR "quarnel --version printed \"${version}\"")
endif()

# A map of 204,800 bytes of 66 ("B"): element 68 facing E everywhere, tile 682.gif.
set(row "       68        0  204,800        0        0  204,800")
run(info ${quarnel} info --tiles ${tiles} ${WORK_DIR}/x.tm)
expect("${info}" "${row}" "quarnel info --tiles")
expect("${info}" "Tiles \"${tiles}\": the map shows 1 picture, and every one can be read." "quarnel info --tiles")
# Without --tiles, the program finds the set where the package put it beside its own folder.
run(info ${quarnel} info ${WORK_DIR}/x.tm)
expect("${info}" "Tiles \"${tiles}\": the map shows 1 picture, and every one can be read." "quarnel info")
message(STATUS "the package holds")
