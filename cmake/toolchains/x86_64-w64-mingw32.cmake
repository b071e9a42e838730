# Cross-compiles the core (browser, automation, host) and its tests for 64-bit
# Windows with Debian's mingw-w64 (the posix-threads variant: std::thread and
# std::mutex need it). The tests run under Wine through wine-run.
#
#   cmake --preset mingw        (or -DCMAKE_TOOLCHAIN_FILE=<this file>)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tavemir_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tavemir_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tavemir_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${tavemir_triple}-windres)

# Libraries and packages come from the target's tree only; programs (cmake,
# the compilers' helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${tavemir_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no libstdc++, libgcc or winpthread DLLs to find
# at run time, under Wine or on a Windows machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GoogleTest from Debian's sources and nlohmann/json from the build machine's
# headers: the target tree has neither.
set(CMAKE_PROJECT_TOP_LEVEL_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/mingw_dependencies.cmake)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
endif()
