#pragma once
// The display-mode guardian: a small process of its own that keeps the mode the screen had
// before a canvas switched it (and its gamma tables, once a canvas loads its own), and puts that mode back the moment its program dies, however
// it dies (a signal, a crash, SIGKILL). It learns of the death from its end of a socket pair
// closing; a normal close first puts the mode back itself and tells the guardian to stand down.
//
// The guardian is this very program, started again from /proc/self/exe with a marker
// argument, in a session of its own, with its standard streams on /dev/null and no other
// descriptor than its end of the pair. A constructor that runs before the program's own static
// initialisers finds the marker and runs the guardian instead of the program; the started
// copy forks once more and ends, so the guardian is nobody's child and no wait() of the
// program ever meets it. Exec rather than a bare fork: the program has other threads (the
// input listener, the GL driver's), whose locks a forked copy could inherit held.
//
// Threads: engage and disengage run on the main thread; restoreNow on any thread (the input
// listener uses it when it ends the program).
#include <X11/Xlib.h>

#include "randr_mode.h"

namespace Oculomata {
namespace ModeGuardian {

// Before a mode switch on display: makes sure a guardian keeps original, the screen's mode
// before the first switch. Starts one when none is engaged and waits until it holds its own
// connection; further calls only count. False when no guardian could be started.
bool engage(::Display* display, int screen, const ScreenMode& original);
// Before a canvas first loads a gamma table on display: makes sure a guardian runs (one
// that keeps no mode when none is engaged) and tells it to put the screen's gamma tables,
// as they were when it started, back as well. One engagement more, as engage counts them.
bool engageGamma(::Display* display, int screen);
// After a normal close has put the mode back: one engagement fewer; at none the guardian
// stands down and ends without touching the display.
void disengage();
// The program is about to end: asks the guardian to put the original mode back now and waits,
// a bounded time, until it has. Nothing when no guardian is engaged.
void restoreNow();

}  // namespace ModeGuardian
}  // namespace Oculomata
