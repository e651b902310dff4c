#pragma once
// A lost X server ends the program with one clear line on standard output and exit status 1,
// instead of a silent death or a hang. The connections of open canvases are watched through
// Xlib's process-wide I/O error handler (other connections go on to the handler it replaced);
// the input listener reports the loss of its own connection, which ends the program too while
// a canvas is open.
//
// A write to a server that is gone raises SIGPIPE in the thread that writes, and its default
// action would end the program before Xlib can report the loss. The framework's own threads
// block SIGPIPE. For the main thread, while the signal's disposition is the default, a
// handler takes a SIGPIPE the process's own write raised while a watched connection is gone
// and lets the write fail instead; every other SIGPIPE (the program's own pipes, a signal
// sent to it) gets the default action all the same. An ignored SIGPIPE or the program's own
// handler is left alone.
//
// Threads: watch and unwatch on the main thread; listenerLost on the listener thread; the
// handlers on the thread whose Xlib call (or write) found the connection gone.
#include <X11/Xlib.h>

namespace Oculomata {
namespace LostServer {

// Watches the connection of a canvas (installs the handlers on first use).
void watch(::Display* display);
// Stops watching it (the canvas closed its connection).
void unwatch(::Display* display);
// The listener's connection is gone; ends the program when a canvas is open.
void listenerLost(::Display* display);

}  // namespace LostServer
}  // namespace Oculomata
