/*
 * Places bars at a fixed height of 40 and, on destruction, removes each remembered key from the
 * console.
 */
#include "app/demo_bars.h"

namespace Vantorel {

Oculomata::Rectangle& placeBar(Oculomata::Rectangle& r, int width, int x, int y, int dx) {
  return r.set(width, 40).centering(x, y).shift(dx, 0);
}

}  // namespace Vantorel

#include "console/console.h"

namespace Vantorel {

Registrations::~Registrations() {
  for (void* key : keys_) Oculomata::VariableMonitor_Console::remove(key);
}

}  // namespace Vantorel
