// The mouse facade: position objects, button queries and the pointer cross.
#include "input/mouse.h"

#include <mutex>

#include "canvas/overlays.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {
// Keeps a listener copy of the pointer position from landing between an assignment to
// Mouse::x, Mouse::y or Mouse::position and its warp request. Held only for a few stores,
// never across a call to the display server.
std::mutex positionLock;
}  // namespace

Mouse::POSITIONVAL Mouse::x;
Mouse::POSITIONVAL Mouse::y;
Mouse::POSITION Mouse::position;
bool Mouse::show_local_pointer_ = false;

namespace {
// Whatever links the pointer's switch fills the canvas's pointer slot as it loads.
[[maybe_unused]] const bool pointerSlotFilled = (Overlays::fill(Overlays::POINTER, &Mouse::drawPointer), true);
}  // namespace

void Mouse::update() {
  APIMouseProperties::update();
  std::lock_guard<std::mutex> hold(positionLock);
  int px = 0, py = 0;
  APIMouseProperties::getPosition(px, py);
  x.coordinate_.store(px, std::memory_order_relaxed);
  y.coordinate_.store(py, std::memory_order_relaxed);
}

bool Mouse::get(ButtonCode button, ButtonState state) { return APIMouseProperties::get(button, state); }
void Mouse::refresh() { APIMouseProperties::refresh(); }

void Mouse::initialize() {
  APIMouseProperties::refresh();
  show_local_pointer_ = false;
}

Mouse::POSITIONVAL::operator int() const {
  APIMouseProperties::update();
  return coordinate_.load(std::memory_order_relaxed);
}

int Mouse::POSITIONVAL::operator=(int v) {
  std::lock_guard<std::mutex> hold(positionLock);
  coordinate_.store(v, std::memory_order_relaxed);
  APIMouseProperties::setPosition(x.coordinate_.load(std::memory_order_relaxed),
                                  y.coordinate_.load(std::memory_order_relaxed));
  return v;
}

Mouse::POSITION::operator Point() const {
  APIMouseProperties::update();
  return Point(x.coordinate_.load(std::memory_order_relaxed),
               y.coordinate_.load(std::memory_order_relaxed));
}

Point Mouse::POSITION::operator=(Point p) {
  int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
  std::lock_guard<std::mutex> hold(positionLock);
  x.coordinate_.store(px, std::memory_order_relaxed);
  y.coordinate_.store(py, std::memory_order_relaxed);
  APIMouseProperties::setPosition(px, py);
  return Point(px, py);
}

}  // namespace Oculomata
