#pragma once
// The on-screen variable console: a switch, the registry of adjustable variables,
// and the per-flip key handling and drawing. Main thread only.

namespace Oculomata {

class VariableMonitor_Console {
public:
  // Turns the console's drawing (and key handling) on or off.
  static void switchdrawing(bool on) { does_draw_ = on; }
  // Whether the console is on.
  static bool isDrawing() { return does_draw_; }
  // Handles the console keys and draws the console; called by every flip.
  static void process();

  static bool does_draw_;
};

}  // namespace Oculomata
