#pragma once
// The emergency key chord: Control + Shift + Escape (either Control, either Shift) held
// together for one second ends the program from the input listener, even when the main
// thread is stuck in a loop that never reads the keyboard and the canvas holds the keyboard
// grab. The ending's work is done (the frame log), the mode guardian puts the display mode
// back, "Ended by the emergency key chord." is written on standard output, and the process
// exits with status 130. The keys themselves are
// reported to the program as usual, so Escape alone keeps its meaning.
//
// Threads: setEnabled on any thread; key and check on the listener thread.
#include <X11/Xlib.h>

namespace Oculomata {
namespace EmergencyChord {

// Switches the chord on (the default) or off.
void setEnabled(bool on);
// A key went down or up; keycode is the X keycode of a raw key event (repeats left out).
void key(::Display* display, unsigned keycode, bool down);
// Ends the program when the chord has been held for a second; otherwise the milliseconds
// until it would have been, or -1 when it is not held.
int check();

}  // namespace EmergencyChord
}  // namespace Oculomata
