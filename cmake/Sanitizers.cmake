# OCULOMATA_SANITIZE=address,undefined or thread: applies to every target of the build.
if(OCULOMATA_SANITIZE)
  message(STATUS "Oculomata: building with -fsanitize=${OCULOMATA_SANITIZE}")
  add_compile_options(-fsanitize=${OCULOMATA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${OCULOMATA_SANITIZE})
endif()
