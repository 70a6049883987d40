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

# A static library of one layer, built from every source below its folders. Until a layer has
# sources it is an interface target, so dependants link it unconditionally.
function(vandrel_add_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
  vandrel_collect_sources(srcs ${ARG_DIRS})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    vandrel_collect_sources(all ${ARG_DIRS})
    add_library(${name} STATIC ${all})
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE vandrel_warnings)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()
