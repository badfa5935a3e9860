# Runs the layer check on a tree that breaks the rule and requires it to
# fail naming exactly the breaches of <tree>/expected-breaches.txt, each with
# its file and line.
#
#   cmake -DTELSO_SOURCE_DIR=<tree> -P ExpectBreaches.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${TELSO_SOURCE_DIR}/expected-breaches.txt expected)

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
