#pragma once
// The listener's side of the event queue: turns X key and button events into InputEvents.
// Listener thread only.
#include "platform/clock.h"

namespace Oculomata {
namespace LinuxInput {

// A key event of X keycode keycode: one event per KeyCode bound to that key. A press of a
// key that was already down (wasDown) is a repeat and not queued.
void queueKeyEvent(unsigned keycode, bool down, bool wasDown, unsigned long serverTime, const Clock& arrived);
// A button event of button number button (before the pointer mapping).
void queueButtonEvent(unsigned button, bool down, unsigned long serverTime, const Clock& arrived);

}  // namespace LinuxInput
}  // namespace Oculomata
