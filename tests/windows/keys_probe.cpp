// A Windows program on the framework's WinMain that opens the full-screen window and prints
// the number of every key reported pushed, one per line, until escape ends it (status 128)
// or a minute has passed (status 0).
#include <windows.h>

#include <cstdio>

#include "app/initialize.h"
#include "input/input.h"
#include "platform/canvas_properties.h"

void oculomata_main() {
  Oculomata::initialize();
  Oculomata::APICanvasProperties canvas;
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  std::printf("ready\n");
  std::fflush(stdout);
  const ULONGLONG end = GetTickCount64() + 60000;
  while (GetTickCount64() < end) {
    for (int code = 0; code < 128; ++code) {
      if (Oculomata::Input::get(Oculomata::Keyboard::KeyCode(code), Oculomata::Keyboard::PUSHED)) {
        std::printf("%d\n", code);
        std::fflush(stdout);
      }
    }
    Sleep(1);
  }
}
