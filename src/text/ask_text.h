#pragma once
// A line of text typed by the participant, edited on the canvas.
#include <optional>
#include <string>

#include "core/color.h"
#include "core/exception.h"
#include "core/text_layout.h"

namespace Oculomata {

class Canvas;
class Font;

// What askText throws when Escape is pressed: an Exception titled "TEXT ENTRY ABANDONED",
// raised by Font, so that a program can catch it by type instead of comparing titles.
class TextEntryAbandoned : public Exception {
public:
  // The title and message askText gives.
  TextEntryAbandoned();
  // The same title with a message of the caller's (a Form says it was a form).
  explicit TextEntryAbandoned(const std::string& message);
};

// How askText draws its frame. The defaults are askText's own look: white text and caret on
// the canvas's clear colour, the prompt centred on (width / 2, height / 3) with its bottom
// there, wrapped at 80% of the width, and the line starting at 20% of the width, its
// baseline 1.5 line heights below the prompt's point. Positions are canvas pixels; a
// position left empty is the default one for the canvas's size.
struct AskTextStyle {
  // The prompt's and the typed line's colour.
  Color text = Color(1.0, 1.0, 1.0);
  // The colour the frame is cleared to; none: the canvas's clear colour.
  std::optional<Color> background;
  // The caret's colour.
  Color caret = Color(1.0, 1.0, 1.0);
  // The point the prompt is placed at; none: (width / 2, height / 3).
  std::optional<double> promptX, promptY;
  // How the prompt's lines sit around that point.
  TextLayout::Align promptAlign = TextLayout::CENTER;
  TextLayout::Anchor promptAnchor = TextLayout::BOTTOM;
  // The prompt's wrapping width in pixels (0: no wrapping); none: 80% of the width.
  std::optional<double> wrapWidth;
  // The prompt's line spacing, in line heights.
  double lineSpacing = 1.0;
  // The typed line's left edge (it does not shift as the line grows); none: 20% of the width.
  std::optional<double> lineX;
  // The typed line's baseline, in line heights below promptY.
  double lineGap = 1.5;
};

// Shows prompt and an editable line (starting as initial) with a caret, flipping frames until
// Return, and returns the line. Back-space deletes the last character. Throws TextEntryAbandoned
// ("TEXT ENTRY ABANDONED") when Escape is pressed, and "TEXT ERROR" for a prompt or initial text that is
// not UTF-8, "INPUT ERROR" when the input listener is not running. Key and button events
// that arrive meanwhile are consumed. Main thread only.
std::string askText(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& initial = "");
// The same drawn as style says; the GL state is left as it was found (the clear colour and
// current colour included). Throws "ARGUMENT ERROR" for a position or size in the style that
// is not finite, or a negative wrap.
std::string askText(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& initial,
                    const AskTextStyle& style);

}  // namespace Oculomata
