#pragma once
// The user's primary button among the physical buttons. Raw XInput2 button events carry the
// physical button number, before the server's pointer mapping is applied; a left-handed
// user's mapping ("pointer = 3 2 1") makes physical button 3 the primary one.
// Listener only: filled before the listener thread starts and on each pointer MappingNotify.
#include <X11/Xlib.h>

namespace Oculomata {
namespace LinuxInput {

// Reads the pointer mapping of display (identity when the server gives none).
void readPointerMapping(::Display* display);
// The logical button that physical button number physical acts as under that mapping
// (1 is the primary button); 0 for a button the mapping disables or does not have.
int logicalButton(int physical);

}  // namespace LinuxInput
}  // namespace Oculomata
