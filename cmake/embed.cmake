# Turns text files (pages, scripts) into a C++ source at build time, so they
# stay editable as files and still ship inside the binary.
#
# tavemir_embed(<target> NAMESPACE <ns> FILES <file>...)
# Each file becomes `extern const std::string_view <ns>::<identifier>` where the
# identifier is the file name with every non-alphanumeric character turned into
# '_' (pages/login.html -> login_html), plus a lookup table by relative path.
function(tavemir_embed target)
  cmake_parse_arguments(E "" "NAMESPACE;BASE_DIR" "FILES" ${ARGN})
  if(NOT E_BASE_DIR)
    set(E_BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  set(out_hpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.hpp)
  set(abs_files "")
  foreach(f IN LISTS E_FILES)
    list(APPEND abs_files ${E_BASE_DIR}/${f})
  endforeach()
  # A '|'-joined list survives the trip through the build tool's shell.
  string(REPLACE ";" "|" files_arg "${E_FILES}")
  add_custom_command(
    OUTPUT ${out_cpp} ${out_hpp}
    COMMAND ${CMAKE_COMMAND} -DOUT_CPP=${out_cpp} -DOUT_HPP=${out_hpp}
            -DNAMESPACE=${E_NAMESPACE} -DBASE_DIR=${E_BASE_DIR}
            "-DFILES=${files_arg}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_run.cmake
    DEPENDS ${abs_files} ${PROJECT_SOURCE_DIR}/cmake/embed_run.cmake
    COMMENT "Embedding files for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out_cpp} ${out_hpp})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# Joins script parts into one script at build time, so that a script kept in
# files by concern still runs as one closure: nothing it declares is seen
# outside it, and it installs itself once (it returns at once when
# globalThis.<guard> is already set; the last part is expected to set it).
#
# tavemir_join_script(<output> GUARD <name> FILES <file>...)
# <output> is relative to the current binary folder; the files are relative to
# the current source folder and joined in the order given. A change to any of
# them joins the script again.
function(tavemir_join_script output)
  cmake_parse_arguments(J "" "GUARD" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${output})
  list(TRANSFORM J_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE parts)
  list(JOIN J_FILES "|" files_arg)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DGUARD=${J_GUARD}
            -DBASE_DIR=${CMAKE_CURRENT_SOURCE_DIR} "-DFILES=${files_arg}"
            -P ${PROJECT_SOURCE_DIR}/cmake/join_script_run.cmake
    DEPENDS ${parts} ${PROJECT_SOURCE_DIR}/cmake/join_script_run.cmake
    COMMENT "Joining ${output}"
    VERBATIM)
endfunction()
