#pragma once
// The input facade: keyboard and mouse state kept by a background listener.
#include "input/keyboard.h"

namespace Oculomata {

class Input {
public:
  // Prepares the key tables and bindings.
  static void initialize();
  // Starts the listener thread once.
  static void startListener();
  // Stops the listener thread.
  static void stopListener();
  // Keyboard::get.
  static bool get(Keyboard::KeyCode code, Keyboard::KeyState state) {
    return Keyboard::get(code, state);
  }
  // Keyboard::refresh.
  static void refresh() { Keyboard::refresh(); }

  static bool runningInputListner;  // main thread only
};

}  // namespace Oculomata
