# Runs cmake/needed_dlls.cmake on the fixture program and compares the DLLs it
# lists (by file name) with EXPECT.
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DPROGRAMS=${PROGRAM}" "-DFROM=${FROM}" "-DOUT=${OUT}"
          "-DTOOL=${TOOL}" "-DTOOL_COMMAND=${TOOL_COMMAND}" -P "${SCRIPT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "needed_dlls.cmake failed: ${status}")
endif()
file(STRINGS "${OUT}" listed)
set(names "")
foreach(path IN LISTS listed)
  cmake_path(GET path FILENAME name)
  string(TOLOWER "${name}" name)
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL EXPECT)
  message(FATAL_ERROR "listed '${names}', expected '${EXPECT}'")
endif()
message(STATUS "listed ${names}")
