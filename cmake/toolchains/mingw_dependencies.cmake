# Supplies the packages the cross build asks for that the mingw-w64 tree lacks,
# from what Debian installs for the build machine. Loaded by the mingw
# toolchain file through CMAKE_PROJECT_TOP_LEVEL_INCLUDES; every other package
# is looked for as usual.
#
#   GTest          built from Debian's sources (googletest package, which
#                  libgtest-dev pulls in), TAVEMIR_GOOGLETEST_SOURCE_DIR
#   nlohmann_json  the header-only library from TAVEMIR_HOST_INCLUDE_DIR,
#                  exposed through a folder that holds nothing but it, so the
#                  build machine's other headers cannot shadow Windows ones
#   CLI11          the same way (header-only, libcli11-dev)
include_guard(GLOBAL)

set(TAVEMIR_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources for the cross build")
set(TAVEMIR_HOST_INCLUDE_DIR /usr/include
    CACHE PATH "Where the build machine's nlohmann/json headers are")

function(tavemir_provide_nlohmann_json)
  set(source ${TAVEMIR_HOST_INCLUDE_DIR}/nlohmann)
  set(version_header ${source}/detail/abi_macros.hpp)
  if(NOT EXISTS ${version_header})
    set(version_header ${source}/json.hpp)
  endif()
  if(NOT EXISTS ${version_header})
    return()
  endif()
  file(STRINGS ${version_header} defines REGEX "#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) ")
  set(version "")
  foreach(part MAJOR MINOR PATCH)
    string(REGEX MATCH "NLOHMANN_JSON_VERSION_${part} +([0-9]+)" found "${defines}")
    list(APPEND version ${CMAKE_MATCH_1})
  endforeach()
  list(JOIN version "." version)

  set(include_dir ${CMAKE_BINARY_DIR}/_deps/nlohmann_json/include)
  file(MAKE_DIRECTORY ${include_dir})
  if(NOT EXISTS ${include_dir}/nlohmann)
    file(CREATE_LINK ${source} ${include_dir}/nlohmann SYMBOLIC COPY_ON_ERROR)
  endif()
  add_library(nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${include_dir})
  add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
  set(nlohmann_json_VERSION ${version} PARENT_SCOPE)
endfunction()

# A header-only library's folder under TAVEMIR_HOST_INCLUDE_DIR, alone in an
# include folder of its own, as an imported target.
function(tavemir_provide_header_library target folder)
  if(NOT EXISTS ${TAVEMIR_HOST_INCLUDE_DIR}/${folder})
    return()
  endif()
  set(include_dir ${CMAKE_BINARY_DIR}/_deps/${target}/include)
  file(MAKE_DIRECTORY ${include_dir})
  if(NOT EXISTS ${include_dir}/${folder})
    file(CREATE_LINK ${TAVEMIR_HOST_INCLUDE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC
         COPY_ON_ERROR)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${include_dir})
endfunction()

function(tavemir_provide_googletest)
  if(NOT EXISTS ${TAVEMIR_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TAVEMIR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
  set(GTest_VERSION 1 PARENT_SCOPE)
endfunction()

macro(tavemir_provide_dependency method package_name)
  set(tavemir_provided FALSE)
  if("${package_name}" STREQUAL "nlohmann_json")
    if(NOT TARGET nlohmann_json::nlohmann_json)
      tavemir_provide_nlohmann_json()
    endif()
    if(TARGET nlohmann_json::nlohmann_json)
      set(tavemir_provided TRUE)
      # find_package(nlohmann_json 3 ...): the major version must match.
      set(tavemir_args "${ARGN}")
      list(POP_FRONT tavemir_args tavemir_wanted)
      if(tavemir_wanted MATCHES "^[0-9]" AND NOT nlohmann_json_VERSION MATCHES "^${tavemir_wanted}\\.")
        message(FATAL_ERROR "nlohmann_json ${nlohmann_json_VERSION} found in "
                            "${TAVEMIR_HOST_INCLUDE_DIR}, ${tavemir_wanted} wanted")
      endif()
      set(nlohmann_json_FOUND TRUE)
    endif()
  elseif("${package_name}" STREQUAL "CLI11")
    if(NOT TARGET CLI11::CLI11)
      tavemir_provide_header_library(tavemir_cli11 CLI)
      if(TARGET tavemir_cli11)
        add_library(CLI11::CLI11 ALIAS tavemir_cli11)
      endif()
    endif()
    if(TARGET CLI11::CLI11)
      set(tavemir_provided TRUE)
      set(CLI11_FOUND TRUE)
    endif()
  elseif("${package_name}" STREQUAL "GTest")
    if(NOT TARGET GTest::gtest)
      tavemir_provide_googletest()
    endif()
    if(TARGET GTest::gtest AND TARGET GTest::gtest_main)
      set(tavemir_provided TRUE)
      set(GTest_FOUND TRUE)
    endif()
  endif()
  if(NOT tavemir_provided)
    find_package(${package_name} ${ARGN} BYPASS_PROVIDER)
  endif()
endmacro()

cmake_language(SET_DEPENDENCY_PROVIDER tavemir_provide_dependency
               SUPPORTED_METHODS FIND_PACKAGE)
