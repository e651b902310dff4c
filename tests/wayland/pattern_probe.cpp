// A program for the tests under a compositor: opens a full-screen canvas, writes
// "open <width> <height>", and shows pattern 0, framed by a one-pixel white border, until
// a line on standard input asks for pattern 1; after each pattern's first flips it writes
// "shown <k>". A line after the last pattern, or Escape, ends it with status 0.
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "app/initialize.h"
#include "canvas/canvas.h"
#include "core/color.h"
#include "core/exception.h"
#include "core/rectangle.h"
#include "input/input.h"
#include "support/gl_drivers.h"

using namespace Oculomata;

namespace {
bool lineWaiting() {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char c = 0;
  while (read(0, &c, 1) == 1 && c != '\n') {
  }
  return true;
}

// The pixels from (l, t) to (r, b), both bounds inclusive.
Rectangle box(double l, double t, double r, double b) {
  Rectangle x;
  x.set(l, t, r, b);
  return x;
}

// Two halves in colours a and b (left and right, or top and bottom), a white border.
void draw(Canvas& canvas, int pattern) {
  const double w = canvas.getWidth(), h = canvas.getHeight();
  if (pattern == 0) {
    canvas.rect(box(0, 0, w / 2 - 1, h - 1), Color(1, 0, 0));
    canvas.rect(box(w / 2, 0, w - 1, h - 1), Color(0, 0, 1));
  } else {
    canvas.rect(box(0, 0, w - 1, h / 2 - 1), Color(0, 1, 0));
    canvas.rect(box(0, h / 2, w - 1, h - 1), Color(1, 1, 0));
  }
  const Color white(1, 1, 1);
  canvas.rect(box(0, 0, w - 1, 0), white);
  canvas.rect(box(0, h - 1, w - 1, h - 1), white);
  canvas.rect(box(0, 0, 0, h - 1), white);
  canvas.rect(box(w - 1, 0, w - 1, h - 1), white);
}
// Shows the patterns in turn; false when Escape ended it.
bool showPatterns(Canvas& canvas) {
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int frame = 0;; ++frame) {
      draw(canvas, pattern);
      canvas.flip(1);
      if (frame == 10) {
        std::printf("shown %d\n", pattern);
        std::fflush(stdout);
      }
      if (Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) return false;
      if (frame > 10 && lineWaiting()) break;
    }
  }
  return true;
}
}  // namespace

int main() {
  Oculomata::initialize();
  try {
    Canvas canvas(Canvas::FULLSCREEN);
    OculomataTest::holdGlDrivers();
    std::printf("open %d %d\n", canvas.getWidth(), canvas.getHeight());
    std::fflush(stdout);
    showPatterns(canvas);
  } catch (const Exception& e) {
    std::printf("%s\n", Exception(e).to_s().c_str());
    return 1;
  }
  return 0;
}
