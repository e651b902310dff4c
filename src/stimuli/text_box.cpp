// Text boxes: the settings' checks, the measured box kept until the layout changes, and the
// background and text drawn in that order.
#include "stimuli/text_box.h"

#include "platform_gl.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "canvas/display.h"
#include "core/exception.h"
#include "text/font.h"
#include "text/utf8.h"

namespace Oculomata {

namespace {

// Keeps a text block's settings together with a lazily measured box, and draws the background and
// text from them. Setters validate first, then mark the measurement stale only if a value that
// affects layout really changed. Both box and draw go through measured, which asks the font again
// only when stale, and they add the rounded position and padding afterwards, so moving or
// recolouring a box costs no new layout. The flag for empty text is refreshed by that same
// measurement, so it may be read only after measured has run.
[[noreturn]] void refuse(const char* field, double value, const char* rule) {
  std::ostringstream m;
  m.precision(17);
  m << "TextBox: " << field << " " << value << " " << rule;
  throw Exception(typeid(TextBox), "ARGUMENT ERROR", m.str());
}

// Must come before any comparison with 0, which NaN would slip through.
void finite(const char* field, double v) {
  if (!std::isfinite(v)) refuse(field, v, "is not a finite number");
}

void checkFont(const Font* f) {
  if (!f) throw Exception(typeid(TextBox), "ARGUMENT ERROR", "TextBox: font is not given");
}
// Decodes the whole string only to validate it; the decoded text is thrown away and the UTF-8 form
// is what gets stored.
void checkText(const std::string& utf8) {
  std::u32string decoded;
  size_t bad = 0;
  if (!decodeUtf8(utf8, decoded, bad))
    throw Exception(typeid(TextBox), "TEXT ERROR", "TextBox: text: invalid UTF-8 at byte " + std::to_string(bad));
}
void checkPosition(Point p) {
  finite("position.x", p.x);
  finite("position.y", p.y);
}
void checkAlign(TextLayout::Align a) {
  if (a != TextLayout::LEFT && a != TextLayout::CENTER && a != TextLayout::RIGHT)
    refuse("align", static_cast<double>(a), "is not an alignment");
}
void checkAnchor(TextLayout::Anchor a) {
  if (a != TextLayout::TOP && a != TextLayout::MIDDLE && a != TextLayout::BASELINE && a != TextLayout::BOTTOM)
    refuse("anchor", static_cast<double>(a), "is not an anchor");
}
void checkWrapWidth(double v) {
  finite("wrapWidth", v);
  if (v < 0) refuse("wrapWidth", v, "is below 0");
}
// Zero and negative spacings are accepted; only non-finite values are refused.
void checkLineSpacing(double v) { finite("lineSpacing", v); }
void checkPadding(double v) {
  finite("padding", v);
  if (v < 0) refuse("padding", v, "is below 0");
}

// The order decides which error is reported: a missing font raises "ARGUMENT ERROR" even when the
// text is invalid too.
void check(const TextBox::Settings& s) {
  checkFont(s.font);
  checkText(s.text);
  checkPosition(s.position);
  checkAlign(s.align);
  checkAnchor(s.anchor);
  checkWrapWidth(s.wrapWidth);
  checkLineSpacing(s.lineSpacing);
  checkPadding(s.padding);
}

// A coordinate rounded to the pixel as glyph origins are.
double whole(double v) { return std::floor(v + 0.5); }

// The GL state the background's fill changes (its current colour), pushed while one lives.
struct SavedColour {
  SavedColour() { glPushAttrib(GL_CURRENT_BIT); }
  ~SavedColour() { glPopAttrib(); }
  // A copy would pop the attribute stack a second time for a single push.
  SavedColour(const SavedColour&) = delete;
  SavedColour& operator=(const SavedColour&) = delete;
};

}  // namespace

// The font comes as a reference, so there is no null pointer to check for, and the remaining
// defaults already satisfy the checks.
TextBox::TextBox(const Font& font, const std::string& text) {
  checkText(text);
  s_.font = &font;
  s_.text = text;
}

TextBox::TextBox(const Settings& s) : s_(s) { check(s_); }

TextBox& TextBox::set(const Settings& s) {
  check(s);
  // Compares against the old settings, so it has to run before the assignment. Position, colours,
  // background and padding are left out because the measured box does not depend on them.
  if (s.font != s_.font || s.text != s_.text || s.align != s_.align || s.anchor != s_.anchor ||
      s.wrapWidth != s_.wrapWidth || s.lineSpacing != s_.lineSpacing)
    changed();
  s_ = s;
  return *this;
}

TextBox& TextBox::setFont(const Font& font) {
  // Fonts are compared by address: another Font object counts as a change even if it was loaded
  // alike.
  if (&font != s_.font) changed();
  s_.font = &font;
  return *this;
}

TextBox& TextBox::setText(const std::string& utf8) {
  // The stored text has already passed checkText, so setting the same string every frame costs one
  // comparison and neither decodes nor measures.
  if (utf8 == s_.text) return *this;
  checkText(utf8);
  s_.text = utf8;
  changed();
  return *this;
}

// The measured box is relative to the drawing point, so moving the text leaves it valid.
TextBox& TextBox::setPosition(Point position) {
  checkPosition(position);
  s_.position = position;
  return *this;
}

TextBox& TextBox::setAlign(TextLayout::Align align) {
  checkAlign(align);
  if (align != s_.align) changed();
  s_.align = align;
  return *this;
}

TextBox& TextBox::setAnchor(TextLayout::Anchor anchor) {
  checkAnchor(anchor);
  if (anchor != s_.anchor) changed();
  s_.anchor = anchor;
  return *this;
}

TextBox& TextBox::setWrapWidth(double pixels) {
  checkWrapWidth(pixels);
  if (pixels != s_.wrapWidth) changed();
  s_.wrapWidth = pixels;
  return *this;
}

TextBox& TextBox::setLineSpacing(double lineHeights) {
  checkLineSpacing(lineHeights);
  if (lineHeights != s_.lineSpacing) changed();
  s_.lineSpacing = lineHeights;
  return *this;
}

TextBox& TextBox::setColor(const Color& c) {
  s_.color = c;
  return *this;
}

TextBox& TextBox::setBackground(bool on) {
  s_.background = on;
  return *this;
}

TextBox& TextBox::setBackgroundColor(const Color& c) {
  s_.backgroundColor = c;
  return *this;
}

// Padding is added in box on each call, so no new measurement is needed.
TextBox& TextBox::setPadding(double pixels) {
  checkPadding(pixels);
  s_.padding = pixels;
  return *this;
}

TextLayout TextBox::layout() const {
  TextLayout l;
  l.align = s_.align;
  l.anchor = s_.anchor;
  l.wrapWidth = s_.wrapWidth;
  l.lineSpacing = s_.lineSpacing;
  return l;
}

const Rectangle& TextBox::measured() const {
  if (stale_) {
    const TextLayout l = layout();
    const Rectangle advances = s_.font->measure(s_.text, l);
    // Written as a negation so that edges that do not compare, such as NaN, also count as empty.
    empty_ = !(advances.right >= advances.left);
    // Measure's edges rounded as the glyph origins are, widened to the glyphs' ink.
    measured_.left = whole(advances.left);
    // The right and bottom edges are inclusive: the edge one past the last pixel is rounded, then
    // stepped back, so 99.6 goes to 100.6, 101 and finally 100.
    measured_.right = whole(advances.right + 1) - 1;
    measured_.top = whole(advances.top);
    measured_.bottom = whole(advances.bottom + 1) - 1;
    const Rectangle ink = empty_ ? Rectangle() : s_.font->inkBox(s_.text, l);
    // An ink box with right < left holds no ink and must not widen anything. Otherwise the union
    // is taken: an advance edge at 0 with ink from -2 moves the left to -2.
    if (!empty_ && ink.right >= ink.left) {
      measured_.left = std::min(measured_.left, ink.left);
      measured_.top = std::min(measured_.top, ink.top);
      measured_.right = std::max(measured_.right, ink.right);
      measured_.bottom = std::max(measured_.bottom, ink.bottom);
    }
    // Cleared only once both font calls have returned, so if either throws, the next call measures
    // again.
    stale_ = false;
    ++measurements_;
  }
  return measured_;
}

Point TextBox::drawingPoint() const { return Point(whole(s_.position.x), whole(s_.position.y)); }

Rectangle TextBox::box() const {
  // Has to come first, since it brings empty_ up to date for the test below.
  const Rectangle& m = measured();
  const Point p = drawingPoint();
  Rectangle r;
  if (empty_) {
    r.left = p.x;
    r.right = r.left - 1;
    r.top = p.y;
    r.bottom = r.top - 1;
    return r;
  }
  // Padding counts only with the background on. At x = 400 with measured edges -50 and 49, a
  // padding of 2.5 rounds to 3 and gives 347 to 452: 100 pixels of text plus 3 on each side.
  const double pad = s_.background ? whole(s_.padding) : 0;
  r.left = p.x + m.left - pad;
  r.right = p.x + m.right + pad;
  r.top = p.y + m.top - pad;
  r.bottom = p.y + m.bottom + pad;
  return r;
}

void TextBox::draw(Canvas& c) const {
  // Called even when the background is off, because it refreshes empty_ before the next line reads
  // it.
  const Rectangle r = box();
  if (empty_ || !c.isCreated()) return;
  if (s_.background) {
    // Lives only for this block, so the previous GL colour is back before the text is drawn, and
    // also if the fill throws.
    const SavedColour saved;
    c.rect(r, s_.backgroundColor);
  }
  const Point p = drawingPoint();
  // Uses the same rounded point and layout that box was computed from; a different value in either
  // would let glyphs stray from their background.
  c.text(*s_.font, s_.text, p.x, p.y, s_.color, layout());
}

void TextBox::draw() const {
  if (Canvas* c = Display::target()) draw(*c);
}

}  // namespace Oculomata
