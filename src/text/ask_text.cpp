// askText: the prompt centred in the upper half, the line below it, a caret after the line.
// Typed text and key events are taken in the order they arrived, so that a Back-space
// erases what was typed before it and not after.
#include "text/ask_text.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "input/input.h"
#include "text/font.h"
#include "text/kept_colours.h"
#include "text/line_editing.h"
#include "text/utf8.h"

namespace Oculomata {

namespace {

void checkUtf8(const std::string& s) {
  std::u32string decoded;
  size_t bad = 0;
  if (!decodeUtf8(s, decoded, bad))
    throw Exception(typeid(Font), "TEXT ERROR", "askText: invalid UTF-8 at byte " + std::to_string(bad));
}

void checkStyle(const AskTextStyle& s) {
  for (const std::optional<double>& v : {s.promptX, s.promptY, s.wrapWidth, s.lineX})
    if (v && !std::isfinite(*v)) throw Exception(typeid(Font), "ARGUMENT ERROR", "askText: a style position is not finite");
  if (!std::isfinite(s.lineSpacing) || !std::isfinite(s.lineGap))
    throw Exception(typeid(Font), "ARGUMENT ERROR", "askText: the style's spacing is not finite");
  if (s.wrapWidth && *s.wrapWidth < 0) throw Exception(typeid(Font), "ARGUMENT ERROR", "askText: the style's wrap width is negative");
}

void drawFrame(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& line, bool caretOn,
               const AskTextStyle& style) {
  if (style.background)
    canvas.clear(*style.background, Canvas::BACK);
  else
    canvas.clear(Canvas::BACK);
  const double px = style.promptX ? *style.promptX : canvas.getWidth() / 2.0;
  const double promptY = style.promptY ? *style.promptY : canvas.getHeight() / 3.0;
  TextLayout placed;
  placed.align = style.promptAlign;
  placed.anchor = style.promptAnchor;
  placed.wrapWidth = style.wrapWidth ? *style.wrapWidth : canvas.getWidth() * 0.8;
  placed.lineSpacing = style.lineSpacing;
  if (!prompt.empty()) canvas.text(font, prompt, px, promptY, style.text, placed);

  // The line starts at a fixed left edge so that it does not shift while it is typed.
  const double left = style.lineX ? *style.lineX : canvas.getWidth() * 0.2;
  const double baseline = promptY + font.lineHeight() * style.lineGap;
  TextLayout atBaseline;
  atBaseline.anchor = TextLayout::BASELINE;
  double caretX = left;
  if (!line.empty()) {
    canvas.text(font, line, left, baseline, style.text, atBaseline);
    caretX = std::max(left, font.measure(line, atBaseline).right + left + 2);
  }
  if (caretOn) {
    Rectangle caret(caretX, baseline - font.ascent(), caretX + 2, baseline + font.descent());
    canvas.rect(caret, style.caret);
  }
}

}  // namespace

TextEntryAbandoned::TextEntryAbandoned()
    : Exception(typeid(Font), "TEXT ENTRY ABANDONED", "Escape was pressed while text was asked for") {}

TextEntryAbandoned::TextEntryAbandoned(const std::string& message)
    : Exception(typeid(Font), "TEXT ENTRY ABANDONED", message) {}

std::string askText(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& initial) {
  return askText(canvas, font, prompt, initial, AskTextStyle());
}

std::string askText(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& initial,
                    const AskTextStyle& style) {
  checkStyle(style);
  checkUtf8(prompt);
  checkUtf8(initial);
  // Without the listener no key would ever come, Escape included.
  if (!Input::isListening())
    throw Exception(typeid(Font), "INPUT ERROR", "askText: the input listener is not running");
  const KeptColours kept;
  std::string line = initial;
  Input::flushEvents();
  Input::flushText();
  TextEvent text;
  InputEvent key;
  bool haveText = false, haveKey = false;
  for (int frame = 0;; ++frame) {
    for (;;) {
      if (!haveText) haveText = Input::nextText(text);
      if (!haveKey) haveKey = Input::nextEvent(key);
      if (!haveText && !haveKey) break;
      // The earlier of the two first; a key press's text comes before its key event.
      if (haveText && (!haveKey || text.time <= key.time)) {
        line += text.utf8;
        haveText = false;
        continue;
      }
      haveKey = false;
      if (key.kind != InputEvent::KEY_DOWN) continue;
      if (key.code == Keyboard::RETURN || key.code == Keyboard::PAD_ENTER) {
        Input::flushText();
        return line;
      }
      if (key.code == Keyboard::ESCAPE)
        throw TextEntryAbandoned();
      if (key.code == Keyboard::BACKSPACE) eraseLastCharacter(line);
    }
    // The caret blinks: about half a second on, half off at common refresh rates.
    drawFrame(canvas, font, prompt, line, (frame / 30) % 2 == 0, style);
    canvas.flip();
  }
}

}  // namespace Oculomata
