# Collects the sources of a folder tree, so that adding a file needs no edit of a shared list.
function(vandrel_collect_sources out_var)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Gives a target an include folder of its own in the build tree, holding links to exactly the given
# repository paths (folders or files) under their repository names. Sources keep their root-relative
# includes ("app/services/api/rest_client.h"), yet the compiler finds only what the target exposes
# and what the targets it links expose: a layer that includes another it may not use fails to compile.
function(vandrel_expose target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# A static library of one layer, built from every source below its folders (DIRS, relative to the
# calling folder) but those matching EXCLUDE (a regular expression), exposing EXPOSE (repository
# paths; default: the DIRS) to itself and its dependants. Until a layer has sources it is an
# interface target, so dependants link it unconditionally.
function(vandrel_add_layer name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;LINK;EXPOSE" ${ARGN})
  if(NOT ARG_EXPOSE)
    foreach(dir IN LISTS ARG_DIRS)
      get_filename_component(absolute ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
      list(APPEND ARG_EXPOSE ${relative})
    endforeach()
  endif()
  vandrel_collect_sources(all ${ARG_DIRS})
  if(ARG_EXCLUDE)
    list(FILTER all EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(srcs ${all})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${all})
    # When the globbed file list changes, moc must look at the new files too; an incremental build
    # otherwise keeps a new Q_OBJECT header unmocced until the build folder is wiped.
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
    string(JOIN "\n" listed ${all})
    set(previous "")
    if(EXISTS ${list_file})
      file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL listed)
      file(WRITE ${list_file} "${listed}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE vandrel_warnings)
    vandrel_expose(${name} PUBLIC ${ARG_EXPOSE})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    vandrel_expose(${name} INTERFACE ${ARG_EXPOSE})
  endif()
endfunction()

# Services compile against Qt Core and Network only, but Qt's include root makes every module's
# headers reachable as <QtWidgets/QWidget>. This folder, searched first, answers each header of the
# modules services may not use with an #error naming the rule.
function(vandrel_forbid_qt_modules target)
  set(guard ${CMAKE_BINARY_DIR}/include/${target}_forbidden)
  get_target_property(qt_core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER qt_core_dirs INCLUDE REGEX "/QtCore$")
  list(GET qt_core_dirs 0 qt_core)
  get_filename_component(qt_root ${qt_core} DIRECTORY)
  foreach(module IN LISTS ARGN)
    if(NOT EXISTS ${guard}/${module}.stamp)
      file(GLOB headers RELATIVE ${qt_root}/${module} ${qt_root}/${module}/*)
      foreach(header IN LISTS headers)
        if(NOT IS_DIRECTORY ${qt_root}/${module}/${header})
          file(WRITE ${guard}/${module}/${header}
            "#error \"${target} uses Qt Core and Network only: ${module} is reached through an interface\"\n")
        endif()
      endforeach()
      file(WRITE ${guard}/${module}.stamp "")
    endif()
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${guard})
endfunction()

# Fails the build of a program or shared library that needs, at load time, a library whose name
# matches the pattern, so that a link added anywhere below it cannot bring that library back unseen.
function(vandrel_forbid_load_time target pattern reason)
  if(CMAKE_READELF)
    set(readelf ${CMAKE_READELF})
  else()
    set(readelf readelf)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DREADELF=${readelf} -DFILE=$<TARGET_FILE:${target}> -DPATTERN=${pattern}
            -DREASON=${reason} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLoadTimeLibraries.cmake
    VERBATIM)
endfunction()
