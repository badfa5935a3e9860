# Shared build helpers.

# Warnings for every target of ours; -Werror only when asked for.
add_library(telso_warnings INTERFACE)
add_library(telso::warnings ALIAS telso_warnings)
target_compile_options(telso_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${TELSO_WERROR}>:-Werror>)

# Adds each listed folder. A folder without a CMakeLists.txt stops the
# configuration: a part of the build left out without a word would leave
# its tests out too.
function(telso_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      message(FATAL_ERROR "telso_add_subdirectories: ${where}/CMakeLists.txt is missing")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# telso_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered test by test with CTest. In a cross
# build the whole executable is one CTest test, run once by the emulator
# (wine starts slowly, and listing the tests would need it too).
function(telso_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} telso::warnings GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TELSO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(CMAKE_CROSSCOMPILING)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TELSO_TEST_OUTPUT_DIRECTORY})
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    return()
  endif()
  # Widget tests create their application object before the test list is
  # read, so test discovery needs the offscreen platform as much as the runs.
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TELSO_TEST_OUTPUT_DIRECTORY}
    CROSSCOMPILING_EMULATOR "/usr/bin/env;QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
