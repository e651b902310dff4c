#pragma once
// The mouse facade: the pointer position, the primary button's latched states, and the
// framework's own pointer cross drawn by every flip.
#include <atomic>

#include "core/point.h"

namespace Oculomata {

class Mouse {
public:
  // The button asked about; only PRIMARY ever changes, the others always answer false.
  enum ButtonCode { PRIMARY = 0, SECONDARY = 1, TERTIARY = 2 };
  // The same four questions as Keyboard::KeyState; every one is consumed by reading.
  enum ButtonState { PRESSED = 0, PREVIOUS = 1, PUSHED = 2, RELEASED = 3 };

  // One pointer coordinate that behaves like an int. Written by the listener, read anywhere.
  class POSITIONVAL {
  public:
    // Asks for a fresh mouse step (never waits), then returns the coordinate last copied.
    operator int() const;
    // Sets the coordinate and moves the system pointer to (Mouse::x, Mouse::y); returns v.
    int operator=(int v);
    // Same as assigning int(other).
    int operator=(const POSITIONVAL& other) { return *this = int(other); }

    // The coordinate last copied from the platform.
    std::atomic<int> coordinate_{0};
  };

  // The pointer position as a Point.
  class POSITION {
  public:
    // Asks for a fresh mouse step (never waits), then returns Point(Mouse::x, Mouse::y).
    operator Point() const;
    // Sets Mouse::x and Mouse::y to p truncated toward zero and moves the system pointer
    // there; returns the Point of the two ints.
    Point operator=(Point p);
    // Same as assigning Point(other).
    Point operator=(const POSITION& other) { return *this = Point(other); }
  };

  // Pointer position in display pixels, x to the right, y downwards, from the last step.
  static POSITIONVAL x, y;
  // The same position as a Point.
  static POSITION position;
  // Whether flips draw the pointer cross. Main thread only.
  static bool show_local_pointer_;

  // One mouse step: button rows and latches, then the position into x and y (listener).
  static void update();
  // Answers one question about one button and clears that byte; never blocks.
  static bool get(ButtonCode button, ButtonState state);
  // Clears every button byte.
  static void refresh();
  // Clears every button byte and hides the pointer cross.
  static void initialize();
  // Flips draw the pointer cross from now on.
  static void show() { show_local_pointer_ = true; }
  // Flips stop drawing the pointer cross.
  static void hide() { show_local_pointer_ = false; }
  // Draws the pointer cross at (x, y) on the default canvas when shown; called by every flip.
  static void drawPointer();
};

}  // namespace Oculomata
