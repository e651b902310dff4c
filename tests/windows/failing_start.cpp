// A Windows program on the framework's WinMain whose user entry fails as OCULOMATA_PROBE
// asks (its command line is the framework's, which refuses arguments it does not know):
// "mode" opens a canvas in a display mode the test server lacks (800 x 600), "text" throws
// a text, "exception" throws an Exception, "open" throws a text while a canvas is open (the
// canvas closes while unwinding), "closed" throws one after a canvas was opened and closed,
// "kept" throws one while a canvas filled with red stays open (it is never destroyed);
// anything else returns at once.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "app/initialize.h"
#include "canvas/canvas.h"
#include "core/color.h"
#include "core/exception.h"
#include "core/rectangle.h"

void oculomata_main() {
  Oculomata::initialize();
  const char* probe = std::getenv("OCULOMATA_PROBE");
  const char* what = probe ? probe : "";
  if (std::strcmp(what, "mode") == 0) {
    Oculomata::Canvas canvas(800, 600, 32, 60.0, Oculomata::Canvas::FULLSCREEN);
  } else if (std::strcmp(what, "text") == 0) {
    throw "A text thrown by the procedure";
  } else if (std::strcmp(what, "exception") == 0) {
    throw Oculomata::Exception(typeid(Oculomata::Rectangle), "SIZE ERROR", "Width is negative.");
  } else if (std::strcmp(what, "open") == 0) {
    Oculomata::Canvas canvas(1024, 768, 32, 60.0, Oculomata::Canvas::FULLSCREEN);
    canvas.flip();
    throw "Thrown while a canvas is open";
  } else if (std::strcmp(what, "kept") == 0) {
    auto* canvas = new Oculomata::Canvas(1024, 768, 32, 60.0, Oculomata::Canvas::FULLSCREEN);
    canvas->clear(Oculomata::Color(1.0, 0.0, 0.0), Oculomata::Canvas::BACK);
    canvas->flip();
    throw "Thrown while a canvas stays open";
  } else if (std::strcmp(what, "closed") == 0) {
    {
      Oculomata::Canvas canvas(1024, 768, 32, 60.0, Oculomata::Canvas::FULLSCREEN);
      canvas.flip();
    }
    throw "Thrown after the canvas closed";
  }
}
