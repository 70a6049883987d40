# Script mode: fails when FILE names, among the libraries it needs at load time, one matching PATTERN.
# cmake -DREADELF=readelf -DFILE=<binary> -DPATTERN=<regex> -DREASON=<text> -P CheckLoadTimeLibraries.cmake
execute_process(COMMAND ${READELF} -d ${FILE} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${FILE}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
foreach(line IN LISTS needed)
  if(line MATCHES "${PATTERN}")
    string(REGEX MATCH "\\[(.*)\\]" library "${line}")
    message(FATAL_ERROR "${FILE} needs ${CMAKE_MATCH_1} at load time: ${REASON}")
  endif()
endforeach()
