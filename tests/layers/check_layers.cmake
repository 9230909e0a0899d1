# Fails when a source includes from a layer above its own, when a window includes the header of
# another window, or when a window looks a control up by its name outside the control lookup.
# Run as: cmake -DSOURCE_DIR=<project> -P check_layers.cmake
#
# Each folder names the project folders it may include from; everything else of the project is
# out of bounds for it. The model must not include Qt at all; which Qt modules the other layers
# use is held by their libraries' links (files/ links Qt Core alone, so a Qt Gui header there
# does not compile).

cmake_policy(SET CMP0057 NEW)

set(layers
  "model|model"
  "files|model files"
  "edit|model files edit"
  "render|model files render"
  "ui/widgets|model files edit render ui/widgets"
  "ui/zoom|model files edit render ui/widgets ui/zoom"
  "ui/dialogs|model files edit render ui/widgets ui/dialogs"
  "ui/mapview|model files edit render ui/widgets ui/mapview"
  "ui/main|model files edit render ui/widgets ui/zoom ui/dialogs ui/mapview ui/main"
  "cli|model files render cli"
)
set(project_folders model files edit render ui cli tools tests bench fuzz app)

set(failures "")
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" parts "${layer}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include [\"<]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include [\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      if(folder STREQUAL "model" AND header MATCHES "^Q")
        list(APPEND failures "${shown}: the model includes Qt (${header})")
      endif()
      if(folder STREQUAL "edit" AND header MATCHES "^Q" AND NOT header MATCHES "^(QObject|QPoint|QPointF|QRect|QString|QUndoCommand|QUndoStack|QtGlobal)$")
        list(APPEND failures "${shown}: the edit layer includes more than it needs of Qt Core and Gui (${header})")
      endif()
      string(REGEX MATCH "^[a-z]+" first "${header}")
      if(NOT header MATCHES "/" OR NOT first IN_LIST project_folders)
        continue()
      endif()
      set(ok FALSE)
      foreach(prefix IN LISTS allowed)
        if(header MATCHES "^${prefix}/")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND failures "${shown}: includes ${header}, above its layer")
      endif()
    endforeach()
  endforeach()
endforeach()

# Windows reach each other through signals that MainWindow connects, so no window, nor any part
# of the main window, includes another's header; MainWindow makes them all and includes every
# one, and so does ZoomWindows, which makes the two zoom windows for it. A window header is a header of a window folder that declares a Qt object. A source may
# include its own window's header, the parts named here the header of the window they serve, and
# a window the headers of its parts.
set(window_folders ui/zoom ui/dialogs ui/mapview ui/main)
set(window_parts
  "FileDialogLayout|FileDialog"
  "OverviewRenderer|OverviewCanvas"
  "MapCanvas|MapView"
  "ElementPalette|MapView"
  "MiniMap|MapView"
  "HeightToolBar|MapView"
  "ReferencePictures|MapView"
  "ExportPictureAction|ExportPictureDialog"
  "TerrainFromPictureAction|TerrainFromPictureDialog"
)
set(window_headers "")
foreach(folder IN LISTS window_folders)
  file(GLOB headers "${SOURCE_DIR}/${folder}/*.h")
  foreach(header IN LISTS headers)
    file(STRINGS "${header}" qt_object REGEX "Q_OBJECT")
    if(qt_object)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${header}")
      list(APPEND window_headers "${shown}")
    endif()
  endforeach()
endforeach()
foreach(folder IN LISTS window_folders)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(own "${source}" NAME_WE)
    if(own STREQUAL "MainWindow" OR own STREQUAL "ZoomWindows")
      continue()
    endif()
    set(serves "${own}")
    set(own_parts "")
    foreach(part IN LISTS window_parts)
      string(REPLACE "|" ";" pair "${part}")
      list(GET pair 0 part_name)
      list(GET pair 1 window_name)
      if(own STREQUAL part_name)
        set(serves "${window_name}")
      endif()
      if(own STREQUAL window_name)
        list(APPEND own_parts "${part_name}")
      endif()
    endforeach()
    file(STRINGS "${source}" includes REGEX "^#include \"")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(included "${header}" NAME_WE)
      if(header IN_LIST window_headers AND NOT included STREQUAL own AND NOT included STREQUAL serves
         AND NOT included IN_LIST own_parts)
        list(APPEND failures "${shown}: includes the window header ${header}, which only MainWindow may")
      endif()
    endforeach()
  endforeach()
endforeach()

# Controls are found through the lookup that build_controls returns, which names what is missing.
file(GLOB_RECURSE ui_sources "${SOURCE_DIR}/ui/*.cpp" "${SOURCE_DIR}/ui/*.h")
foreach(source IN LISTS ui_sources)
  if(source MATCHES "ControlTable\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS "${source}" lookups REGEX "findChild")
  if(lookups)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    list(APPEND failures "${shown}: looks a control up with findChild instead of the control lookup")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
message(STATUS "layers hold")
