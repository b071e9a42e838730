# What makes a Windows program of ours a proper one: the GUI subsystem (no
# console window pops up), the application manifest (UTF-8 code page,
# per-monitor DPI awareness) and the code that finds it a console to log to.
#
# tavemir_windows_program(<target>) on an executable target; does nothing
# off Windows. The target's main() must call
# platform::connect_console_output() first (platform/console_output.hpp).
include_guard(GLOBAL)

set(TAVEMIR_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)

function(tavemir_windows_program target)
  if(NOT WIN32)
    return()
  endif()
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(${target} PRIVATE
    ${TAVEMIR_WINDOWS_DIR}/console_control.cpp
    ${TAVEMIR_WINDOWS_DIR}/console_control.hpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE platform)
  if(MSVC)
    # The linker merges a .manifest source into the one it writes.
    target_sources(${target} PRIVATE ${TAVEMIR_WINDOWS_DIR}/tavemir.manifest)
  else()
    target_sources(${target} PRIVATE ${TAVEMIR_WINDOWS_DIR}/tavemir_manifest.rc)
    set_property(SOURCE ${TAVEMIR_WINDOWS_DIR}/tavemir_manifest.rc APPEND PROPERTY
                 OBJECT_DEPENDS ${TAVEMIR_WINDOWS_DIR}/tavemir.manifest)
  endif()
endfunction()
