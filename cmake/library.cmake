# tavemir_library(<name> SOURCES <files> [POSIX <files>] [WINDOWS <files>]
#                 [LINKS <targets>] [WINDOWS_LINKS <targets>])
# A static library of this project: its portable sources, plus the POSIX or
# the Windows ones of the platform being built, with the repository root as
# its include directory so that every include names its folder.
function(tavemir_library name)
  cmake_parse_arguments(L "" "" "SOURCES;POSIX;WINDOWS;LINKS;WINDOWS_LINKS" ${ARGN})
  set(sources ${L_SOURCES})
  if(WIN32)
    list(APPEND sources ${L_WINDOWS})
  else()
    list(APPEND sources ${L_POSIX})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(L_LINKS)
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  endif()
  if(WIN32 AND L_WINDOWS_LINKS)
    target_link_libraries(${name} PUBLIC ${L_WINDOWS_LINKS})
  endif()
endfunction()
