#pragma once
// Key presses to typed text under the keyboard layout in force: XKB keysyms to UTF-8, with
// dead keys and compose sequences from the locale's compose table. Listener thread only, but
// for the main thread loading it before the listener starts and unloading it after it ends.
#include <X11/Xlib.h>

#include <string>

namespace Oculomata {
namespace LinuxInput {

// Reads the keyboard's keymap, locked layout and modifiers from the server (at start and
// after every layout change); false when XKB cannot be used, and then no text is made.
bool loadTypingKeymap(::Display* d);
// Takes one key change of X keycode keycode (repeat: an auto-repeated press) and returns the
// text it types, empty for none (modifiers, a dead key pending, control keys).
std::string typeKey(unsigned keycode, bool down, bool repeat);
// Frees the keymap and compose state.
void unloadTypingKeymap();

}  // namespace LinuxInput
}  // namespace Oculomata
