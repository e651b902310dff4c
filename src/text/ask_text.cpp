// askText: the prompt centred in the upper half, the line below it, a caret after the line.
// Typed text and key events are taken in the order they arrived, so that a Back-space
// erases what was typed before it and not after.
#include "text/ask_text.h"

#include <algorithm>
#include <typeinfo>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "input/input.h"
#include "text/font.h"
#include "text/line_editing.h"
#include "text/utf8.h"

namespace Oculomata {

namespace {

const Color kInk(1.0, 1.0, 1.0);

void checkUtf8(const std::string& s) {
  std::u32string decoded;
  size_t bad = 0;
  if (!decodeUtf8(s, decoded, bad))
    throw Exception(typeid(Font), "TEXT ERROR", "askText: invalid UTF-8 at byte " + std::to_string(bad));
}

void drawFrame(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& line, bool caretOn) {
  canvas.clear(Canvas::BACK);
  const double cx = canvas.getWidth() / 2.0;
  const double promptY = canvas.getHeight() / 3.0;
  TextLayout centred;
  centred.align = TextLayout::CENTER;
  centred.anchor = TextLayout::BOTTOM;
  centred.wrapWidth = canvas.getWidth() * 0.8;
  if (!prompt.empty()) canvas.text(font, prompt, cx, promptY, kInk, centred);

  // The line starts at a fixed left edge so that it does not shift while it is typed.
  const double left = canvas.getWidth() * 0.2;
  const double baseline = promptY + font.lineHeight() * 1.5;
  TextLayout atBaseline;
  atBaseline.anchor = TextLayout::BASELINE;
  double caretX = left;
  if (!line.empty()) {
    canvas.text(font, line, left, baseline, kInk, atBaseline);
    caretX = std::max(left, font.measure(line, atBaseline).right + left + 2);
  }
  if (caretOn) {
    Rectangle caret(caretX, baseline - font.ascent(), caretX + 2, baseline + font.descent());
    canvas.rect(caret, kInk);
  }
}

}  // namespace

TextEntryAbandoned::TextEntryAbandoned()
    : Exception(typeid(Font), "TEXT ENTRY ABANDONED", "Escape was pressed while text was asked for") {}

std::string askText(Canvas& canvas, const Font& font, const std::string& prompt, const std::string& initial) {
  checkUtf8(prompt);
  checkUtf8(initial);
  // Without the listener no key would ever come, Escape included.
  if (!Input::isListening())
    throw Exception(typeid(Font), "INPUT ERROR", "askText: the input listener is not running");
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
    drawFrame(canvas, font, prompt, line, (frame / 30) % 2 == 0);
    canvas.flip();
  }
}

}  // namespace Oculomata
