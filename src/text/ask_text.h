#pragma once
// A line of text typed by the participant, edited on the canvas.
#include <string>

#include "core/exception.h"

namespace Oculomata {

class Canvas;
class Font;

// What askText throws when Escape is pressed: an Exception titled "TEXT ENTRY ABANDONED",
// raised by Font, so that a program can catch it by type instead of comparing titles.
class TextEntryAbandoned : public Exception {
public:
  // The title and message askText gives.
  TextEntryAbandoned();
};

// Shows prompt and an editable line (starting as initial) with a caret, flipping frames until
// Return, and returns the line. Back-space deletes the last character. Throws TextEntryAbandoned
// ("TEXT ENTRY ABANDONED") when Escape is pressed, and "TEXT ERROR" for a prompt or initial text that is
// not UTF-8, "INPUT ERROR" when the input listener is not running. Key and button events
// that arrive meanwhile are consumed. Main thread only.
std::string askText(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& initial = "");

}  // namespace Oculomata
