#pragma once
// The input facade: keyboard and mouse state kept by a background listener.
#include "input/input_events.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/text_events.h"

namespace Oculomata {

class Input {
public:
  // Prepares the key tables and bindings.
  static void initialize();
  // Starts the listener thread once; without a display or its input extension no thread
  // starts and every query answers false.
  static void startListener();
  // Stops the listener thread and waits for it.
  static void stopListener();
  // Whether the listener thread is running, so that key queries and events can answer.
  static bool isListening();
  // Keyboard::get.
  static bool get(Keyboard::KeyCode code, Keyboard::KeyState state) {
    return Keyboard::get(code, state);
  }
  // Mouse::get.
  static bool get(Mouse::ButtonCode button, Mouse::ButtonState state) {
    return Mouse::get(button, state);
  }
  // Keyboard::refresh.
  static void refresh() { Keyboard::refresh(); }
  // Switches the emergency key chord (Control + Shift + Escape held for one second ends the
  // program with status 130, where the platform has one) on or off; on by default.
  static void setEmergencyChord(bool on);
  // Keyboard::wait: returns once the key reaches the state (a new press or release, or down
  // now or when it comes), sleeping meanwhile.
  static void wait(Keyboard::KeyCode code, Keyboard::KeyState state) { Keyboard::wait(code, state); }

  // The oldest key or button event not yet read, with the time it arrived; false when
  // there is none. Key repeats are not events. Main thread only.
  static bool nextEvent(InputEvent& e);
  // Drops every event not yet read. Main thread only.
  static void flushEvents();
  // Events lost to a full queue since the program started.
  static unsigned long droppedEvents();

  // The oldest text typed and not yet read, in UTF-8, as the keyboard layout in force makes
  // it (dead keys and compose included); false when there is none. Back-space, Return,
  // Escape and the arrows give no text: they are key events. Main thread only.
  static bool nextText(std::string& utf8);
  // The same with the time the key press arrived.
  static bool nextText(TextEvent& e);
  // Drops all typed text not yet read. Main thread only.
  static void flushText();

  static bool runningInputListner;  // main thread only
};

}  // namespace Oculomata
