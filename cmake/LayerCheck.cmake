# The layer rule, checked on the sources (cmake -P, run as a CTest test):
#
#   platform/text      the standard library only
#   platform/graphics  + platform/text
#   analysis           + platform/text, platform/graphics
#   gif                + platform/text, platform/graphics
#   platform/chart     + the core folders above, and Qt
#   export             + platform/chart, and Qt
#   app                + export, and Qt
#   cli                + export (never app), and Qt
#   win                the Win32 window: + the core, no Qt
#   cli/qt             the Qt part of a split command-line tool: + cli,
#                      export, and Qt; cli itself then keeps to the core
#                      (no Qt, no export, no platform/chart)
#
# Each folder may include its own headers and those listed for it; the core
# (the first four) includes no Qt header. tests/, bench/ and fuzz/ may
# include anything. Every breach is named with its file and line.
#
#   cmake -DTELSO_SOURCE_DIR=<root> -P LayerCheck.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT TELSO_SOURCE_DIR)
  message(FATAL_ERROR "LayerCheck: set TELSO_SOURCE_DIR to the source root")
endif()

set(core platform/text platform/graphics analysis gif)
set(allowed_platform/text platform/text)
set(allowed_platform/graphics platform/graphics platform/text)
set(allowed_analysis analysis platform/text platform/graphics)
set(allowed_gif gif platform/text platform/graphics)
set(allowed_platform/chart platform/chart ${core})
set(allowed_export export platform/chart ${core})
set(allowed_app app export platform/chart ${core})
set(allowed_cli cli export platform/chart ${core})
set(allowed_win win ${core})
set(folders ${core} platform/chart export app cli win)
if(IS_DIRECTORY ${TELSO_SOURCE_DIR}/cli/qt)
  set(allowed_cli cli ${core})
  set(allowed_cli/qt cli/qt cli export platform/chart ${core})
  list(APPEND folders cli/qt)
  set(qt_free ${core} cli win)
else()
  set(qt_free ${core} win)
endif()
string(REPLACE ";" ", " core_names "${core}")

# Qt's headers: <QWidget>, <QtCore/qstring.h>, <qglobal.h> and the like.
set(qt_header "^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*|q[a-z0-9_]+\\.h)$")

set(breaches 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE ${TELSO_SOURCE_DIR}
    ${TELSO_SOURCE_DIR}/${folder}/*.cpp ${TELSO_SOURCE_DIR}/${folder}/*.h)
  list(SORT sources)
  foreach(source IN LISTS sources)
    # A file of a sub-folder that has rules of its own is checked under those.
    foreach(other IN LISTS folders)
      if(NOT other STREQUAL folder AND source MATCHES "^${other}/" AND other MATCHES "^${folder}/")
        set(source "")
      endif()
    endforeach()
    if(source STREQUAL "")
      continue()
    endif()
    file(STRINGS ${TELSO_SOURCE_DIR}/${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(delimiter "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      if(folder IN_LIST qt_free AND delimiter STREQUAL "<" AND header MATCHES "${qt_header}")
        if(folder IN_LIST core)
          message(NOTICE "${source}:${number}: includes <${header}>: "
            "the core (${core_names}) uses the standard library only, no Qt")
        else()
          message(NOTICE "${source}:${number}: includes <${header}>: "
            "${folder} builds without Qt; Qt code belongs in ${folder}/qt")
        endif()
        math(EXPR breaches "${breaches} + 1")
        continue()
      endif()
      if(NOT delimiter STREQUAL "\"")
        continue()
      endif()
      # A project header: its folder is the path up to the file name, with
      # platform/<part> counting as one folder.
      if(header MATCHES "^(platform/[^/]+|cli/qt)/")
        set(target "${CMAKE_MATCH_1}")
      elseif(header MATCHES "^([^/]+)/")
        set(target "${CMAKE_MATCH_1}")
      else()
        continue()  # beside the file (tests' helpers) or not ours
      endif()
      if(NOT target IN_LIST folders)
        continue()
      endif()
      if(NOT target IN_LIST allowed_${folder})
        string(REPLACE ";" ", " may "${allowed_${folder}}")
        message(NOTICE "${source}:${number}: includes \"${header}\": "
          "${folder} may include only ${may}")
        math(EXPR breaches "${breaches} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "Layer check: ${breaches} include(s) break the layer rule (docs/architecture.md).")
endif()
message(STATUS "Layer check: every include keeps to the layer rule.")
