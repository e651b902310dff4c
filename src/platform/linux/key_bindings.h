#pragma once
// Binds every Keyboard::KeyCode to the X keycode of its key on the server's current layout.
#include <X11/Xlib.h>

#include <array>
#include <vector>

namespace Oculomata {
namespace LinuxInput {

// A keyboard mapping as XGetKeyboardMapping gives it: perKeycode keysyms for each keycode
// from minKeycode on (column 0 unshifted, column 1 shifted, then further groups and levels).
struct KeysymTable {
  int minKeycode = 8;
  int perKeycode = 0;
  std::vector<KeySym> syms;
};

// The core keyboard mapping of display; while another layout (XKB group) than the first is
// locked, that layout's keysyms by level instead.
KeysymTable readKeysyms(::Display* display);
// The X keycode of each KeyCode 0 to 127 on that mapping; 0 leaves a code unbound.
std::array<unsigned, 128> bindingsFor(const KeysymTable& table);
// Fills the binding table from display's mapping. Listener's connection.
void bindKeys(::Display* display);

}  // namespace LinuxInput
}  // namespace Oculomata
