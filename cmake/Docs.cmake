# The API reference: `cmake --build <tree> --target docs` runs Doxygen over the installed
# headers, the README (its main page), the pages under docs/ and the examples, into
# <tree>/docs/html. OCULOMATA_DOCS_WARN_AS_ERROR makes any warning (an undocumented
# public name among them) fail the build, as CI does.
find_package(Doxygen QUIET OPTIONAL_COMPONENTS dot)
find_package(Python3 QUIET COMPONENTS Interpreter)
option(OCULOMATA_DOCS_WARN_AS_ERROR "Fail the docs target on any Doxygen warning" OFF)

if(DOXYGEN_FOUND AND Python3_Interpreter_FOUND)
  set(OCULOMATA_DOCS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/docs)
  set(OCULOMATA_DOCS_FILTER "\"${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/docs/doc-comments\"")
  # The public headers only (as Install.cmake lists them): the private ones are the
  # library's own business, and the reference does not show them.
  set(OCULOMATA_DOCS_INPUT "")
  foreach(header IN LISTS OCULOMATA_PUBLIC_HEADERS)
    string(APPEND OCULOMATA_DOCS_INPUT "${CMAKE_CURRENT_SOURCE_DIR}/src/${header} ")
  endforeach()
  string(APPEND OCULOMATA_DOCS_INPUT "${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/docs")
  set(OCULOMATA_DOCS_HAVE_DOT NO)
  if(TARGET Doxygen::dot)
    set(OCULOMATA_DOCS_HAVE_DOT YES)
  endif()
  if(OCULOMATA_DOCS_WARN_AS_ERROR)
    set(OCULOMATA_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
  else()
    set(OCULOMATA_DOCS_WARN_AS_ERROR NO)
  endif()
  configure_file(docs/Doxyfile.in ${OCULOMATA_DOCS_OUTPUT}/Doxyfile @ONLY)
  file(GLOB_RECURSE oculomata_docs_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md
       ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.dox ${CMAKE_CURRENT_SOURCE_DIR}/examples/*.cpp)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${OCULOMATA_DOCS_OUTPUT}/html
    COMMAND Doxygen::doxygen ${OCULOMATA_DOCS_OUTPUT}/Doxyfile
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DEPENDS ${oculomata_docs_sources} ${CMAKE_CURRENT_SOURCE_DIR}/README.md
    COMMENT "API reference in ${OCULOMATA_DOCS_OUTPUT}/html"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "The API reference needs doxygen and python3 (Debian: doxygen graphviz python3)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
