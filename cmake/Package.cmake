# Debian packages with CPack: ./scripts/package configures a Release shared build with
# prefix /usr and runs cpack in it.
#   liboculomata0       the shared library (named for its SONAME, so a later release whose
#                       SONAME differs installs beside it)
#   liboculomata-dev    headers, CMake package files, oculomata.pc, the main() archive
#   oculomata-programs  the Vantorel programs, the examples, the tools, their manual pages
#   oculomata-doc       the HTML API reference (OCULOMATA_INSTALL_DOCS, which
#                       ./scripts/package sets after building the docs target)
#   python3-oculomata   the Python module for the python3 it was built for (when the
#                       build has it, OCULOMATA_BUILD_PYTHON)
set(OCULOMATA_PACKAGE_MAINTAINER "Oculomata maintainers <maintainers@users.noreply.c-seed-edfae28c.example>"
    CACHE STRING "Maintainer field of the Debian packages")
set(OCULOMATA_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")

set(oculomata_lib_package liboculomata${PROJECT_VERSION_MAJOR})
set(oculomata_deb_version ${PROJECT_VERSION}-${OCULOMATA_PACKAGE_RELEASE})

# Files Debian asks of every package: the copyright file and a compressed changelog.
set(oculomata_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/debian-doc)
string(TIMESTAMP oculomata_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(oculomata_package_components lib dev programs)
if(OCULOMATA_INSTALL_DOCS)
  list(APPEND oculomata_package_components doc)
endif()
if(TARGET _oculomata)
  list(APPEND oculomata_package_components python)
endif()
foreach(component IN LISTS oculomata_package_components)
  if(component STREQUAL "lib")
    set(package ${oculomata_lib_package})
  elseif(component STREQUAL "dev")
    set(package liboculomata-dev)
  elseif(component STREQUAL "doc")
    set(package oculomata-doc)
  elseif(component STREQUAL "python")
    set(package python3-oculomata)
  else()
    set(package oculomata-programs)
  endif()
  set(OCULOMATA_DEB_PACKAGE ${package})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog.in ${oculomata_doc_dir}/${package}/changelog @ONLY)
  add_custom_command(OUTPUT ${oculomata_doc_dir}/${package}/changelog.Debian.gz
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${oculomata_doc_dir}/${package}/changelog > ${oculomata_doc_dir}/${package}/changelog.Debian.gz
    DEPENDS ${oculomata_doc_dir}/${package}/changelog VERBATIM)
  add_custom_target(oculomata_changelog_${component} ALL DEPENDS ${oculomata_doc_dir}/${package}/changelog.Debian.gz)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/copyright
                ${oculomata_doc_dir}/${package}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oculomata)
set(CPACK_PACKAGE_VENDOR "Oculomata")
set(CPACK_PACKAGE_CONTACT "${OCULOMATA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/build/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${oculomata_package_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${OCULOMATA_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OCULOMATA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the library the programs link in the build tree; the programs'
# dependency on its package is the exact version built with them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_CURRENT_BINARY_DIR}/src)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${oculomata_lib_package})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(oculomata_description "Oculomata is a C++ framework for presenting visual stimuli full
screen under X11 with frame-accurate timing: an OpenGL canvas whose flips show
each frame for an exact number of refresh periods and count the frames missed,
gamma-corrected colours, a live console for tuning an experiment's variables,
time-stamped keyboard and mouse input, PNG images, matrices and waveforms.
")
# CPack indents each line of a description and writes an empty line as " .".
set(CPACK_COMPONENT_LIB_DESCRIPTION "full-screen visual stimuli with frame-accurate timing (library)
${oculomata_description}
This package holds the shared library.")
# The library package carries the ldconfig trigger lintian asks for.
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME liboculomata-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${oculomata_lib_package} (= ${oculomata_deb_version})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "full-screen visual stimuli with frame-accurate timing (development)
${oculomata_description}
This package holds the headers, the CMake package files (find_package), the
pkg-config file oculomata.pc, the small archive that supplies main() and the
example experiments' sources with a CMakeLists.txt that builds them against
this package.")
if(OCULOMATA_INSTALL_DOCS)
  set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS oculomata-doc)
endif()

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME oculomata-programs)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${oculomata_lib_package} (= ${oculomata_deb_version}), python3, python3-matplotlib")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "full-screen visual stimuli with frame-accurate timing (programs)
${oculomata_description}
This package holds Vantorel and its two companion colour-motion
demonstrations, the example experiments (oculomata-grating,
oculomata-reaction-time and others), oculomata-timing-report, which
summarises and plots a frame log, and oculomata-staircase-report, which
plots an adaptive run from a data file.")

set(CPACK_DEBIAN_DOC_PACKAGE_NAME oculomata-doc)
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOC_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_DOC_DESCRIPTION "full-screen visual stimuli with frame-accurate timing (API reference)
${oculomata_description}
This package holds the HTML API reference in /usr/share/doc/oculomata-doc/html:
a page per class, the examples with their source, and pages on frame pacing,
the frame log, input events, how a program ends and the user area.")

# The extension is built for one python3 (its file is named for that version's ABI), so the
# package holds for that version alone, as dh_python3 would have it.
if(TARGET _oculomata)
  set(oculomata_python_version ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR})
  math(EXPR oculomata_python_next "${Python_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-oculomata)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${oculomata_lib_package} (= ${oculomata_deb_version}), python3 (>= ${oculomata_python_version}~), python3 (<< ${Python_VERSION_MAJOR}.${oculomata_python_next}), python3-numpy")
  # Byte-compiles the modules on installing and takes the compiled files away before
  # removing, as the scripts dh_python3 writes do.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/python3-oculomata/postinst
                                                ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/python3-oculomata/prerm)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "full-screen visual stimuli with frame-accurate timing (Python 3)
${oculomata_description}
This package holds the Python 3 module oculomata: the framework's classes with
NumPy arrays for the batches of dots, rectangles and lines, for images and for
matrices, with type stubs, and the Python examples in
/usr/share/doc/python3-oculomata/examples.")
endif()

include(CPack)
