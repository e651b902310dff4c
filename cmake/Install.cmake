include(CMakePackageConfigHelpers)

set(OCULOMATA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Oculomata)

install(TARGETS oculomata EXPORT OculomataTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Public headers keep their folder layout under include/oculomata; the OS layers stay private.
install(DIRECTORY src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/oculomata
  FILES_MATCHING PATTERN "*.h"
  PATTERN "platform/linux" EXCLUDE
  PATTERN "platform/win" EXCLUDE)

install(EXPORT OculomataTargets NAMESPACE Oculomata:: DESTINATION ${OCULOMATA_CMAKE_DIR})

configure_package_config_file(cmake/OculomataConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OculomataConfig.cmake
  INSTALL_DESTINATION ${OCULOMATA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OculomataConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OculomataConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/OculomataConfigVersion.cmake
        DESTINATION ${OCULOMATA_CMAKE_DIR})

if(NOT WIN32)
  configure_file(cmake/oculomata.pc.in ${CMAKE_CURRENT_BINARY_DIR}/oculomata.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/oculomata.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
