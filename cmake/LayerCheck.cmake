# The layer rule, checked on the sources (cmake -P, run as a CTest test).
# The folder names tell it: core/ holds no toolkit, qt/ the Qt shells.
#
#   core/text      the standard library only
#   core/graphics  + core/text
#   core/analysis  + core/text, core/graphics
#   core/gif       + core/text, core/graphics
#   core/chart     + core/text, core/graphics (the chart without a toolkit)
#   core/shell     + core/text, core/graphics, core/analysis, core/chart:
#                  what every window decides (states, names, texts)
#   qt/chart       + the core, and Qt
#   qt/export      + qt/chart, the core, and Qt
#   qt/app         + qt/export, qt/chart, the core, and Qt (never a cli)
#   qt/cli         the Qt half of the command-line tool: + cli, qt/export,
#                  qt/chart, the core, and Qt (never qt/app)
#   cli            + the core only: no Qt, no qt/ folder
#   win            the Windows window: + the core (never Qt)
#   cli/win        the commands that draw with GDI on Windows: + cli, win and
#                  the core (no Qt)
#
# Each folder may include its own headers and those listed for it, no other
# folder's of these. The core, win, cli/win and cli include no Qt header. A
# tree without qt/cli (the command-line tool in one piece) lets cli include
# qt/export, qt/chart and Qt instead. tests/, bench/ and fuzz/ may include
# anything and are not checked. Every breach is named with its file and line.
#
#   cmake -DTELSO_SOURCE_DIR=<root> -P LayerCheck.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT TELSO_SOURCE_DIR)
  message(FATAL_ERROR "LayerCheck: set TELSO_SOURCE_DIR to the source root")
endif()

set(core core/text core/graphics core/analysis core/gif core/chart core/shell)
set(allowed_core/text core/text)
set(allowed_core/graphics core/graphics core/text)
set(allowed_core/analysis core/analysis core/text core/graphics)
set(allowed_core/gif core/gif core/text core/graphics)
set(allowed_core/chart core/chart core/text core/graphics)
set(allowed_core/shell core/shell core/text core/graphics core/analysis core/chart)
set(allowed_win win ${core})
set(allowed_qt/chart qt/chart ${core})
set(allowed_qt/export qt/export qt/chart ${core})
set(allowed_qt/app qt/app qt/export qt/chart ${core})
set(allowed_cli cli qt/export qt/chart ${core})
set(folders ${core} qt/chart qt/export qt/app cli win)
if(IS_DIRECTORY ${TELSO_SOURCE_DIR}/cli/win)
  set(allowed_cli/win cli/win cli win ${core})
  list(APPEND folders cli/win)
endif()
if(IS_DIRECTORY ${TELSO_SOURCE_DIR}/qt/cli)
  set(allowed_cli cli ${core})
  set(allowed_qt/cli qt/cli cli qt/export qt/chart ${core})
  list(APPEND folders qt/cli)
  set(qt_free ${core} cli win cli/win)
else()
  set(qt_free ${core} win cli/win)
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
        elseif(folder MATCHES "(^|/)win$")
          message(NOTICE "${source}:${number}: includes <${header}>: "
            "${folder} is Win32 code over the core, no Qt")
        else()
          message(NOTICE "${source}:${number}: includes <${header}>: "
            "${folder} builds without Qt; Qt code belongs under qt/")
        endif()
        math(EXPR breaches "${breaches} + 1")
        continue()
      endif()
      if(NOT delimiter STREQUAL "\"")
        continue()
      endif()
      # A project header: its folder is the path up to the file name, with
      # core/<part>, qt/<part> and cli/win counting as one folder.
      if(header MATCHES "^(core/[^/]+|qt/[^/]+|cli/win)/")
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
