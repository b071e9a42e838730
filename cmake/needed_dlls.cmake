# Lists the DLLs of one folder that some programs load, directly or through
# one another: what a package must hold of a build folder that also has the
# test programs' libraries in it. System DLLs (found elsewhere, or not found
# at all when cross-building) are left out.
#
#   cmake -DPROGRAMS="a.exe;plugins/b.dll" -DFROM=<folder> -DOUT=<file>
#         [-DTOOL=dumpbin|objdump -DTOOL_COMMAND=<its path>] -P needed_dlls.cmake
#
# Writes the DLLs' full paths to OUT, one per line, sorted. Fails if a
# program is missing or the tool cannot read one.
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAMS FROM OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "needed_dlls.cmake: -D${required}=... is missing")
  endif()
endforeach()
foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "needed_dlls.cmake: ${program} does not exist")
  endif()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
if(TOOL)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "${TOOL}")
endif()
if(TOOL_COMMAND)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${TOOL_COMMAND}")
endif()

file(REAL_PATH "${FROM}" from_dir)
set(executables "")
set(libraries "")
foreach(program IN LISTS PROGRAMS)
  if(program MATCHES "\\.[eE][xX][eE]$")
    list(APPEND executables "${program}")
  else()
    list(APPEND libraries "${program}")
  endif()
endforeach()

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${executables}
  LIBRARIES ${libraries}
  DIRECTORIES "${from_dir}"
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  # The API sets are names, never files of a folder.
  PRE_EXCLUDE_REGEXES "^[aA][pP][iI]-[mM][sS]-" "^[eE][xX][tT]-[mM][sS]-")

set(needed "")
foreach(dll IN LISTS resolved)
  file(REAL_PATH "${dll}" real)
  cmake_path(IS_PREFIX from_dir "${real}" NORMALIZE inside)
  if(inside)
    list(APPEND needed "${real}")
  endif()
endforeach()
list(REMOVE_DUPLICATES needed)
list(SORT needed)
list(JOIN needed "\n" text)
if(needed)
  string(APPEND text "\n")
endif()
file(WRITE "${OUT}" "${text}")
