#pragma once
// Keyboard layout changes while the program runs (setxkbmap, a desktop's layout switcher).
// An XKB-aware connection, which every Xlib connection is, receives no core MappingNotify
// for them; XKB's own notifications say when the key bindings must be made again, and so
// does a switch to another layout (group) of a keymap that holds several.
// Listener only: selected before the listener thread starts, tested on its events.
#include <X11/Xlib.h>

namespace Oculomata {
namespace LinuxInput {

// Asks display for XKB's new-keyboard and keymap notifications, and for state notifications
// of a changed locked group; false when it has no XKB.
bool watchKeyboardLayout(::Display* display);
// Whether ev is such a notification (Xlib's copy of the keymap is refreshed when it is).
bool isKeyboardLayoutChange(XEvent& ev);

}  // namespace LinuxInput
}  // namespace Oculomata
