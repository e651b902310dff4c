#pragma once
// The instruction screen: a text shown until the participant presses a key.
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "platform/clock.h"

namespace Oculomata {

class Canvas;
class Font;

// The key press that ended showText, or its timeout.
struct ShowTextResult {
  int key = -1;           // the Keyboard::KeyCode pressed; -1 when the wait timed out
  Clock time = Clock(0);  // the press's own stamp (InputEvent::time); on a timeout, the
                          // frame's onset plus the timeout
  bool timedOut = false;  // true when no key in the list came within the timeout
};

// Clears the back buffer to the canvas's clear colour, draws text in white in font, centred
// on the canvas and wrapped to 80 % of its width, flips, and waits with that frame on the
// screen (no further flips) for a press of one of keys (any key when keys is empty) or
// for timeoutMs milliseconds from the frame's onset (-1: no timeout). Returns the press
// with its stamp, or timedOut. The wait sleeps between polls of the event queue.
// It consumes the key and button events it reads: those queued before the call are
// dropped, as are presses stamped before the frame's onset (the participant had not seen
// it), releases, buttons and keys not in the list; events after the press that ended it are
// left queued. Throws "INPUT ERROR" when the input listener is not running and no timeout is
// given (no key could ever end the wait; with a timeout it simply waits that long),
// "ARGUMENT ERROR" for a timeout that is NaN, infinite or below 0 other than -1, and
// "TEXT ERROR" for text that is not UTF-8. Main thread only.
ShowTextResult showText(Canvas& canvas, const Font& font, const std::string& text,
                        const std::vector<Keyboard::KeyCode>& keys = {}, double timeoutMs = -1);

}  // namespace Oculomata
