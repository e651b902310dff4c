// The keyboard facade over the platform's key rows.
#include "input/keyboard.h"

#include "core/exception.h"
#include "platform/input_properties.h"

namespace Oculomata {

void Keyboard::initialize() { APIKeyboardProperties::initialize(); }
void Keyboard::update() { APIKeyboardProperties::update(); }
void Keyboard::refresh() { APIKeyboardProperties::refresh(); }

bool Keyboard::get(KeyCode code, KeyState state) { return APIKeyboardProperties::get(code, state); }

namespace {
// Checks a wait's key and state before it starts.
void checkWaited(Keyboard::KeyCode code, int state) {
  if (code < Keyboard::NUM_1 || code > Keyboard::BACKSPACE || state < Keyboard::PRESSED || state > Keyboard::RELEASED)
    throw Exception(typeid(Keyboard), "ARGUMENT ERROR", "No such key or key state to wait for.");
}

// Asks reached() afresh after every change of the key rows, sleeping in between.
template <class Reached>
void waitUntil(Reached reached) {
  for (;;) {
    const unsigned long seen = APIKeyboardProperties::changes();
    if (reached()) return;
    if (!APIKeyboardProperties::waitForChange(seen))
      throw Exception(typeid(Keyboard), "API Error", "No input listener is running, so no key can be waited for.");
  }
}
}  // namespace

void Keyboard::wait(KeyCode code, bool state) {
  checkWaited(code, PRESSED);
  waitUntil([&] { return get(code, PRESSED) == state; });
}

void Keyboard::wait(KeyCode code, KeyState state) {
  checkWaited(code, state);
  // Only a press or release that comes after the call counts: an older latch is dropped.
  if (state == PUSHED || state == RELEASED) (void)get(code, state);
  waitUntil([&] { return get(code, state); });
}

bool Keyboard::allReleased() { return !APIKeyboardProperties::anyDown(); }

}  // namespace Oculomata
