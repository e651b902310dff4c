#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Checks of element indices: on in Debug builds, and in every build of the library
// configured with -DOCULOMATA_CHECKED_ACCESS=ON. A bad index ends the program with a
// message naming the place, as a failed assert does.

namespace Oculomata {

// Writes "Oculomata: matrix index out of range" with the place to standard error and aborts.
[[noreturn]] void matrixIndexOutOfRange(const char* file, int line);

}  // namespace Oculomata

#if !defined(NDEBUG) || defined(OCULOMATA_CHECKED_ACCESS)
#define OCULOMATA_CHECK_INDEX(ok) ((ok) ? (void)0 : ::Oculomata::matrixIndexOutOfRange(__FILE__, __LINE__))
#else
#define OCULOMATA_CHECK_INDEX(ok) ((void)0)
#endif
