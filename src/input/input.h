#pragma once
// The input facade: keyboard and mouse state kept by a background listener.
#include <vector>

#include "input/input_events.h"
#include "input/key_response.h"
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

  // Responses. waitKeys and getKeys read the queue nextEvent reads: every event they pass
  // over (releases, buttons, presses of other keys or from before `since`) is taken and
  // dropped, and what comes after the press they return stays for nextEvent. Typed text
  // (nextText) is not touched. One press of a key that two codes name (CARET and EQUAL on a
  // US layout) is one response, under the first of those codes the list holds (the lower
  // code when the list is empty). Main thread only.
  //
  // The first press of one of keys (any key when empty) at or after the call, with its time;
  // timeoutMs < 0 waits without limit. Sleeps meanwhile and draws nothing: the frame shown
  // stays. Throws "ARGUMENT ERROR" for a code that names no key or a NaN time-out, and
  // "INPUT ERROR" when no key can come (no input listener) and no time-out is given; with
  // one it then returns timedOut once the time is up.
  static KeyResponse waitKeys(const std::vector<Keyboard::KeyCode>& keys = {}, double timeoutMs = -1);
  // The same from since (a flip's onset, for a reaction time from the stimulus): the press
  // must come at or after since, rtMs counts from it, and the time-out ends timeoutMs after it.
  static KeyResponse waitKeys(const std::vector<Keyboard::KeyCode>& keys, double timeoutMs, Clock since);
  // The presses of keys (any key when empty) queued since the last read of the queue, oldest
  // first, with their times; rtMs counts from the end of the previous waitKeys or getKeys
  // call (before the first, from Input::initialize). Never blocks; empty without a listener.
  static std::vector<KeyResponse> getKeys(const std::vector<Keyboard::KeyCode>& keys = {});

  // The oldest text typed and not yet read, in UTF-8, as the keyboard layout in force makes
  // it (dead keys and compose included); false when there is none. Back-space, Return,
  // Escape and the arrows give no text: they are key events. Main thread only.
  static bool nextText(std::string& utf8);
  // The same with the time the key press arrived.
  static bool nextText(TextEvent& e);
  // Drops all typed text not yet read. Main thread only.
  static void flushText();

  static bool runningInputListner;  // main thread only

private:
  // When waitKeys or getKeys last returned, or Input::initialize ran (getKeys' rtMs origin).
  static Clock responsesRead_;
};

}  // namespace Oculomata
