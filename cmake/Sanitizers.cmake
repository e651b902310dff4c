# OCULOMATA_SANITIZE=address,undefined,float-cast-overflow or thread: applies to every target
# of the build. Every finding ends the process.
if(OCULOMATA_SANITIZE)
  message(STATUS "Oculomata: building with -fsanitize=${OCULOMATA_SANITIZE}")
  add_compile_options(-fsanitize=${OCULOMATA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${OCULOMATA_SANITIZE})
endif()
