#pragma once
// A timed response: which key was pressed and when, from Input::waitKeys and Input::getKeys.
// (Not "KeyPress": X11's <X11/X.h> defines that name as a macro.)
#include <string>

#include "input/keyboard.h"
#include "platform/clock.h"

namespace Oculomata {

struct KeyResponse {
  Keyboard::KeyCode key = Keyboard::UNBOUND;  // the key pressed; UNBOUND after a time-out
  std::string name;                           // Keyboard::keyName(key); empty after a time-out
  Clock time{0ULL};  // the press event's own time stamp; after a time-out, when the wait gave up
  double rtMs = 0;   // time less the wait's `since`, in ms (getKeys: since the call before)
  bool timedOut = false;  // no press came in time (waitKeys only)
};

}  // namespace Oculomata
