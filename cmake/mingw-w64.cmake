# Cross-compiling the Windows build with Debian's mingw-w64 (posix thread model):
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Programs and tests are linked statically, so they run under wine without the
# compiler's runtime DLLs. Test programs run through the wine wrapper in tests/windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OCULOMATA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OCULOMATA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OCULOMATA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OCULOMATA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OCULOMATA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Every cross-built test and helper program is run through wine by this wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)
