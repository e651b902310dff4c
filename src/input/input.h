#pragma once
// The input facade: keyboard and mouse state kept by a background listener.

namespace Oculomata {

class Input {
public:
  // Prepares the key tables and bindings.
  static void initialize();
  // Starts the listener thread once.
  static void startListener();
  // Stops the listener thread.
  static void stopListener();

  static bool runningInputListner;
};

}  // namespace Oculomata
