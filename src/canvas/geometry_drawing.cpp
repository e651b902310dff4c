// Points and rectangles that place or draw themselves on the default canvas.
#include "canvas/display.h"
#include "core/point.h"
#include "core/rectangle.h"

namespace Oculomata {

Point& Point::centering() { return set(Display::getCenter().x, Display::getCenter().y); }

Rectangle& Rectangle::centering() { return centering(Display::getCenter()); }

void Rectangle::draw() { Display::rect(*this, color); }

void Rectangle::draw(Color c) { Display::rect(*this, c); }

}  // namespace Oculomata
