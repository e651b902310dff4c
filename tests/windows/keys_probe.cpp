// A Windows program on the framework's WinMain that opens the full-screen window and prints
// the number of every key reported pushed, one per line, until escape ends it (status 128)
// or a minute has passed (status 0). With OCULOMATA_PROBE=wait it waits instead: for a press
// of space ("waited space"), then for Z to be down ("waited z"), which escape interrupts.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/initialize.h"
#include "input/input.h"
#include "platform/canvas_properties.h"

void oculomata_main() {
  Oculomata::initialize();
  Oculomata::APICanvasProperties canvas;
  canvas.generateCanvasInstance(1024, 768, 32, 60.0);
  std::printf("ready\n");
  std::fflush(stdout);
  if (const char* probe = std::getenv("OCULOMATA_PROBE"); probe && std::strcmp(probe, "wait") == 0) {
    Oculomata::Input::wait(Oculomata::Keyboard::SPACE, Oculomata::Keyboard::PUSHED);
    std::printf("waited space\n");
    std::fflush(stdout);
    Oculomata::Keyboard::wait(Oculomata::Keyboard::Z);
    std::printf("waited z\n");
    std::fflush(stdout);
    return;
  }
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
