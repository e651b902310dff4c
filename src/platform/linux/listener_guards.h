#pragma once
// What the input listener watches besides input: the emergency key chord, the orderly end
// after a terminating signal, and the loss of its X server. The listener calls these hooks;
// each forwards to the file that holds the behaviour. Listener thread only.
#include <X11/Xlib.h>

namespace Oculomata {
namespace ListenerGuards {

// A descriptor to poll with the listener's connection (-1 when there is none).
int wakeFd();
// The poll timeout (ms, -1 for none) shortened to the next moment a guard must look.
int timeout(int timeoutMs);
// Once per pass of the listener's loop; may end the program.
void step();
// A raw key event, repeats left out.
void key(::Display* display, unsigned keycode, bool down);
// The listener's connection is gone.
void connectionLost(::Display* display);

}  // namespace ListenerGuards
}  // namespace Oculomata
