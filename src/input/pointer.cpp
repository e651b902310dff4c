// The framework's pointer cross, drawn into every flipped frame when shown: a white cross
// nine pixels across with a one-pixel black outline, centred on the pointer position.
#include "core/color.h"
#include "core/rectangle.h"
#include "input/mouse.h"
#include "platform/input_properties.h"

namespace Oculomata {

void Mouse::drawPointer() {
  // A platform that follows no pointer would draw it at (0, 0) for ever.
  if (!show_local_pointer_ || !APIMouseProperties::hasPointer()) return;
  // The coordinates as the listener last copied them; reading them asks nothing of it.
  const int px = x.coordinate_.load(std::memory_order_relaxed);
  const int py = y.coordinate_.load(std::memory_order_relaxed);
  Rectangle(11, 3).centering(px, py).draw(Color::black);
  Rectangle(3, 11).centering(px, py).draw(Color::black);
  Rectangle(9, 1).centering(px, py).draw(Color::white);
  Rectangle(1, 9).centering(px, py).draw(Color::white);
}

}  // namespace Oculomata
