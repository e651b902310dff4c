#pragma once
// Binds every Keyboard::KeyCode to the X keycode of its key on the server's current layout.
#include <X11/Xlib.h>

namespace Oculomata {
namespace LinuxInput {

// Fills the binding table from the keysyms of display's keyboard mapping. Listener's connection.
void bindKeys(::Display* display);

}  // namespace LinuxInput
}  // namespace Oculomata
