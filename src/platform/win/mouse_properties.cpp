// The Windows build reads no mouse: every question is false, the pointer stays at (0, 0) and
// no pointer cross is drawn.
#include "platform/input_properties.h"

namespace Oculomata {

void APIMouseProperties::update() {}
bool APIMouseProperties::get(Mouse::ButtonCode, Mouse::ButtonState) { return false; }
void APIMouseProperties::refresh() {}
void APIMouseProperties::getPosition(int& x, int& y) {
  x = 0;
  y = 0;
}
void APIMouseProperties::setPosition(int, int) {}
bool APIMouseProperties::hasPointer() { return false; }

}  // namespace Oculomata
