// A program for the tests of how a program with an open canvas ends. It starts the framework
// (and so the input listener), opens a canvas as argv[1] asks, writes "open <pid> <w>x<h>" on
// standard output, and then does what argv[2] asks.
//   argv[1]: switch   800x600 at 60 Hz (a mode switch on a server that starts in 1024x768)
//            same     1024x768 at 60 Hz (the mode the server is in: no switch)
//            current  the display's current mode, Canvas(FULLSCREEN)
//   argv[2]: flip     flips for ever and never reads a key
//            stuck    spins for ever: no flip, no key (a zero sleep now and then, so that
//                     ThreadSanitizer, which delivers signals at library calls, gets one)
//            segv     after a line on standard input, writes through a null pointer
//            abort    after a line on standard input, calls abort()
//            exit     after a line on standard input, calls exit(50) with the canvas open
//            close    after a line on standard input, releases the canvas, writes "closed",
//                     and exits 0 when standard input ends
//            escape   flips until Escape is pushed, exits 0
//            quiet    switches the emergency chord off, flips until Q is pushed, exits 0
#include <dlfcn.h>
#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/initialize.h"
#include "canvas/canvas.h"
#include "core/color.h"
#include "core/exception.h"
#include "input/input.h"

using namespace Oculomata;

namespace {
// Global, so a canvas still open at exit() is reachable (no leak is reported).
Canvas* canvas = nullptr;

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Keeps the loaded GL drivers loaded to the end: ThreadSanitizer ends a program whose driver,
// named in its suppressions, is unloaded when the canvas closes its connection.
void holdDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

void waitForLine() {
  char c = 0;
  while (read(0, &c, 1) == 1 && c != '\n') {
  }
}

void flipUntil(Canvas& canvas, Keyboard::KeyCode key) {
  for (;;) {
    canvas.clear(Color::gray, Canvas::BACK);
    canvas.flip(1);
    if (key != Keyboard::UNBOUND && Input::get(key, Keyboard::PUSHED)) return;
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Oculomata::initialize();
  const char* what = argv[2];
  if (is(what, "quiet")) Input::setEmergencyChord(false);

  try {
    if (is(argv[1], "switch"))
      canvas = new Canvas(800, 600, 32, 60.0, Canvas::FULLSCREEN);
    else if (is(argv[1], "same"))
      canvas = new Canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    else
      canvas = new Canvas(Canvas::FULLSCREEN);
  } catch (const Exception& e) {
    std::printf("%s\n", Exception(e).to_s().c_str());
    return 1;
  }
  holdDrivers();
  std::printf("open %d %dx%d\n", static_cast<int>(getpid()), canvas->getWidth(), canvas->getHeight());
  std::fflush(stdout);

  if (is(what, "flip")) flipUntil(*canvas, Keyboard::UNBOUND);
  if (is(what, "stuck")) {
    volatile unsigned long spins = 0;
    for (;;) {
      for (int i = 0; i < 1000000; ++i) spins = spins + 1;
      timespec zero{0, 0};
      nanosleep(&zero, nullptr);
    }
  }
  if (is(what, "segv")) {
    waitForLine();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  }
  if (is(what, "abort")) {
    waitForLine();
    std::abort();
  }
  if (is(what, "exit")) {
    waitForLine();
    std::exit(50);
  }
  if (is(what, "close")) {
    waitForLine();
    delete canvas;
    std::printf("closed\n");
    std::fflush(stdout);
    waitForLine();
    return 0;
  }
  if (is(what, "escape")) flipUntil(*canvas, Keyboard::ESCAPE);
  if (is(what, "quiet")) flipUntil(*canvas, Keyboard::Q);
  delete canvas;
  return 0;
}
