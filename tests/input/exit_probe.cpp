// Starts the input listener on $DISPLAY, injects key presses while it runs, then ends the
// process through exit(7) ("exit"), or holds the space bar down, waits for the listener to
// see it with Keyboard::wait and calls exit(50) ("wait"), with the listener still running.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>

#include "input/input.h"
#include "platform/input_properties.h"

int main(int argc, char** argv) {
  using namespace Oculomata;
  Input::initialize();
  Input::startListener();
  if (!APIInputProperties::isListening()) return 3;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return 4;
  KeyCode a = XKeysymToKeycode(d, XK_a);
  for (int i = 0; i < 200; ++i) {
    XTestFakeKeyEvent(d, a, True, 0);
    XTestFakeKeyEvent(d, a, False, 0);
    XFlush(d);
  }
  if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
    const KeyCode space = XKeysymToKeycode(d, XK_space);
    XTestFakeKeyEvent(d, space, True, 0);
    XSync(d, False);
    Keyboard::wait(Keyboard::SPACE);
    XTestFakeKeyEvent(d, space, False, 0);
    XSync(d, False);
    std::exit(50);
  }
  std::exit(7);
}
