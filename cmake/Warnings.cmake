# Warnings for our own targets only (third-party headers stay quiet).
function(oculomata_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                             -Wno-unused-parameter)
  endif()
endfunction()
