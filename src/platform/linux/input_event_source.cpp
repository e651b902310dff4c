// X key and button events into the event queue, stamped by the listener as they arrive.
#include "input_event_source.h"

#include "input/input_events.h"
#include "input/keyboard.h"
#include "input_state.h"
#include "platform/input_properties.h"

namespace Oculomata {
namespace LinuxInput {

void queueKeyEvent(unsigned keycode, bool down, bool wasDown, unsigned long serverTime, const Clock& arrived) {
  if (down && wasDown) return;
  const InputEvent::Kind kind = down ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
  bool queued = false;
  for (int code = 0; code < Keyboard::kKeyCount; ++code) {
    if (boundKeycode(code) != keycode) continue;
    InputEvents::push(kind, code, arrived, serverTime);
    queued = true;
  }
  // The key step before has woken any waiter already; this wakes one that reads the queue.
  if (queued) keysStepped();
}

void queueButtonEvent(unsigned button, bool down, unsigned long serverTime, const Clock& arrived) {
  InputEvents::push(down ? InputEvent::BUTTON_DOWN : InputEvent::BUTTON_UP, static_cast<int>(button), arrived,
                    serverTime);
}

}  // namespace LinuxInput

// The listener fills the queue as events arrive; there is nothing to read on request.
void APIInputProperties::pollEvents() {}

}  // namespace Oculomata
