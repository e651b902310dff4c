# The tools under tools/ are installed as oculomata-<name>, Python ones with the system
# interpreter named in their first line.
file(GLOB oculomata_tools CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/*)
foreach(tool IN LISTS oculomata_tools)
  if(IS_DIRECTORY ${tool})
    continue()
  endif()
  get_filename_component(name ${tool} NAME)
  file(READ ${tool} text)
  string(REGEX REPLACE "^#!/usr/bin/env python3" "#!/usr/bin/python3" text "${text}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tools/oculomata-${name} "${text}")
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/tools/oculomata-${name}
          DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endforeach()

# One hand-written manual page per installed program, under man/, compressed as Debian
# wants them.
find_program(GZIP_EXECUTABLE gzip)
file(GLOB oculomata_man_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/*.1)
set(oculomata_man_outputs)
foreach(page IN LISTS oculomata_man_pages)
  get_filename_component(name ${page} NAME)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${page} > ${out}
    DEPENDS ${page} VERBATIM)
  list(APPEND oculomata_man_outputs ${out})
endforeach()
if(oculomata_man_outputs AND GZIP_EXECUTABLE)
  add_custom_target(oculomata_man_pages ALL DEPENDS ${oculomata_man_outputs})
  install(FILES ${oculomata_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
endif()
