# Runs the layer check on the fixture tree and requires it to fail naming
# exactly these breaches, each with its file and line.
cmake_minimum_required(VERSION 3.25)
set(expected
  "analysis/ShellInCore.h:4: includes \"export/ChartFill.h\""
  "analysis/ShellInCore.h:5: includes \"platform/chart/ChartGeometry.h\""
  "cli/IntoTheWindow.h:6: includes \"app/TForm1.h\""
  "gif/QtInCore.h:7: includes <QImage>"
  "platform/text/Upwards.h:4: includes \"analysis/ResultFile.h\"")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DTELSO_SOURCE_DIR=${TELSO_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerCheck.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(result EQUAL 0)
  message(FATAL_ERROR "The layer check passed a tree that breaks the rule:\n${output}")
endif()
foreach(breach IN LISTS expected)
  string(FIND "${output}" "${breach}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The layer check did not name ${breach}:\n${output}")
  endif()
endforeach()
list(LENGTH expected count)
if(NOT output MATCHES "Layer check: ${count} include\\(s\\) break")
  message(FATAL_ERROR "The layer check named other breaches than the ${count} expected:\n${output}")
endif()
