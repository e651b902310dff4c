include(CMakePackageConfigHelpers)

set(OCULOMATA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Oculomata)

# Components, as the Debian packages split them: lib (the shared library), dev (headers,
# CMake and pkg-config files, the link-time pieces, the examples' sources), programs
# (everything in bin/) and doc (the API reference, with OCULOMATA_INSTALL_DOCS).
set(oculomata_install_targets oculomata)
if(OCULOMATA_SHARED)
  list(APPEND oculomata_install_targets oculomata_main)
endif()
install(TARGETS ${oculomata_install_targets} EXPORT OculomataTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib)

# Public headers keep their folder layout under include/oculomata. The OS layers stay
# private, and so does every header whose second line says "Private to the library".
file(GLOB_RECURSE oculomata_headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
list(FILTER oculomata_headers EXCLUDE REGEX "^platform/(linux|win)/")
set(OCULOMATA_PUBLIC_HEADERS)
foreach(header IN LISTS oculomata_headers)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/src/${header} head LIMIT_COUNT 2)
  list(GET head -1 second_line)
  if(NOT second_line MATCHES "^// Private to the library")
    list(APPEND OCULOMATA_PUBLIC_HEADERS ${header})
    get_filename_component(header_dir ${header} DIRECTORY)
    install(FILES src/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/oculomata/${header_dir} COMPONENT dev)
  endif()
endforeach()
install(FILES ${OCULOMATA_AREAS_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/oculomata COMPONENT dev)

install(EXPORT OculomataTargets NAMESPACE Oculomata:: DESTINATION ${OCULOMATA_CMAKE_DIR} COMPONENT dev)

# A shared library brings its own dependencies; a static one needs them found again.
set(OCULOMATA_FIND_STATIC_DEPENDENCIES ON)
if(OCULOMATA_SHARED)
  set(OCULOMATA_FIND_STATIC_DEPENDENCIES OFF)
endif()
configure_package_config_file(cmake/OculomataConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OculomataConfig.cmake
  INSTALL_DESTINATION ${OCULOMATA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OculomataConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OculomataConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/OculomataConfigVersion.cmake
        DESTINATION ${OCULOMATA_CMAKE_DIR} COMPONENT dev)

if(NOT WIN32)
  if(OCULOMATA_SHARED)
    set(OCULOMATA_PC_LIBS "-L\${libdir} -loculomata_main -loculomata -lpthread")
    set(OCULOMATA_PC_REQUIRES_PRIVATE "")
  else()
    set(OCULOMATA_PC_LIBS "-L\${libdir} -loculomata -lXrandr -lXi -lX11 -lGL -lpng -lz -lpthread -lharfbuzz -lfribidi -lfontconfig -lfreetype -lunibreak -lxkbcommon-x11 -lxkbcommon -lX11-xcb -ljack -lsndfile -lsoxr")
    set(OCULOMATA_PC_REQUIRES_PRIVATE "Requires.private: x11 xrandr xi gl libpng freetype2 harfbuzz fribidi fontconfig libunibreak xkbcommon xkbcommon-x11 x11-xcb jack sndfile soxr")
  endif()
  configure_file(cmake/oculomata.pc.in ${CMAKE_CURRENT_BINARY_DIR}/oculomata.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/oculomata.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endif()

# The examples' sources, with a CMakeLists.txt that builds them against the installed
# package (find_package(Oculomata)).
if(NOT WIN32)
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/liboculomata-dev/examples
    COMPONENT dev FILES_MATCHING PATTERN "*.cpp" PATTERN "*.csv")
  install(FILES cmake/examples/CMakeLists.txt
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/liboculomata-dev/examples COMPONENT dev)
endif()

# The HTML reference, built by the docs target (cmake/Docs.cmake) before installing.
option(OCULOMATA_INSTALL_DOCS "Install the API reference (build the docs target first)" OFF)
if(OCULOMATA_INSTALL_DOCS)
  set(oculomata_docs_html ${CMAKE_CURRENT_BINARY_DIR}/docs/html)
  install(CODE "if(NOT EXISTS \"${oculomata_docs_html}/index.html\")
  message(FATAL_ERROR \"The API reference is not built: run the docs target first\")
endif()" COMPONENT doc)
  # Doxygen's .md5 and .map files are its own bookkeeping for the graphs.
  install(DIRECTORY ${oculomata_docs_html} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/oculomata-doc
    COMPONENT doc PATTERN "*.md5" EXCLUDE PATTERN "*.map" EXCLUDE)
  # Its entry for doc-base, which lists it in the system's documentation menus.
  install(FILES cmake/debian/oculomata-doc.doc-base DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base
    RENAME oculomata-doc COMPONENT doc)
endif()
