#pragma once
// A lost X server ends the program with one clear line on standard output and exit status 1,
// instead of a silent death or a hang. The connections of open canvases are watched through
// Xlib's process-wide I/O error handler (other connections go on to the handler it replaced);
// the input listener reports the loss of its own connection, which ends the program too while
// a canvas is open.
//
// Threads: watch and unwatch on the main thread; listenerLost on the listener thread; the
// handler on the thread whose Xlib call found the connection gone.
#include <X11/Xlib.h>

namespace Oculomata {
namespace LostServer {

// Watches the connection of a canvas (installs the handler on first use).
void watch(::Display* display);
// Stops watching it (the canvas closed its connection).
void unwatch(::Display* display);
// The listener's connection is gone; ends the program when a canvas is open.
void listenerLost(::Display* display);

}  // namespace LostServer
}  // namespace Oculomata
