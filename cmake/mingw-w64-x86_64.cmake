# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads, so
# std::thread and std::mutex work). Programs run on the build machine
# through wine, which CTest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TELSO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TELSO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TELSO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TELSO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TELSO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the programs run without libstdc++/libgcc/winpthread DLLs
# beside them, under wine as on a user's machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TELSO_WINE NAMES wine wine64)
if(TELSO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TELSO_WINE})
endif()
