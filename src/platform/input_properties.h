#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The platform side of the input layer. Each platform folder implements these classes and
// keeps its own key rows, binding table and mouse bytes; nothing here names an OS type.
//
// Threads: where the platform has a listener thread it calls the update() functions; queries
// (get, refresh) run on the main thread. Every row change on either side is an atomic bit or
// byte operation, so a latch set by the listener is never lost to a concurrent clear.
#include "input/keyboard.h"
#include "input/mouse.h"

namespace Oculomata {

class APIKeyboardProperties {
public:
  // Clears the four rows and fills the binding table (where the platform can already).
  static void initialize();
  // One step: current row to previous row, the platform's key map to current row, and
  // pushed |= current & ~previous, released |= previous & ~current.
  static void update();
  // Clears the pushed and released rows.
  static void refresh();
  // Answers one question; states other than PRESSED clear the bit they report. Never blocks.
  static bool get(Keyboard::KeyCode code, Keyboard::KeyState state);
  // Whether any key at all is down in the current row (mouse buttons are no keys).
  static bool anyDown();
  // A count that changes whenever the key rows may have changed; read it before a query,
  // then hand it to waitForChange. Main thread only.
  static unsigned long changes();
  // Sleeps until the key rows may have changed since changes() gave seen (or a short while
  // has passed), without spinning; where keys are read from messages it waits for one.
  // False when no key can ever change (no listener where the platform needs one).
  static bool waitForChange(unsigned long seen);
};

// The platform's mouse: button rows and latches, and the pointer.
class APIMouseProperties {
public:
  // One step for the primary button (rows and latches) and a new pointer position.
  // Off the listener thread it only asks the listener for that step and returns at once.
  static void update();
  // Reads and clears the byte at (state, button); every state is consumed by reading.
  static bool get(Mouse::ButtonCode button, Mouse::ButtonState state);
  // All button bytes become 0.
  static void refresh();
  // The pointer position of the last step, in display pixels.
  static void getPosition(int& x, int& y);
  // Moves the system pointer to (x, y); never waits for the display server.
  static void setPosition(int x, int y);
  // Whether the platform follows the pointer at all; without it flips draw no pointer cross.
  static bool hasPointer();
};

// The platform's input as a whole.
class APIInputProperties {
public:
  // Nothing to prepare on any platform so far.
  static void initialize();
  // Starts the listener (where the platform has one); a failure leaves every table clear.
  static void startListener();
  // Stops the listener and waits for it to end.
  static void stopListener();
  // Whether a listener is running now (false where start failed or the platform has none).
  static bool isListening();
  // Where no listener fills the event queue, reads the pending messages into it (as the
  // key queries do); nothing where a listener runs. Main thread only.
  static void pollEvents();
  // Whether key events can still reach the event queue: a listener runs, or the platform
  // reads its messages on request. Main thread only.
  static bool keysCanArrive();
  // Sleeps until a key event may have been queued since APIKeyboardProperties::changes()
  // gave seen, or maxMs (at most; a negative value: a short while) has passed, without
  // spinning. Main thread only.
  static void waitForKeyEvent(unsigned long seen, double maxMs);
  // Switches the emergency key chord on or off (where the platform has one).
  static void setEmergencyChord(bool on);
};

}  // namespace Oculomata
