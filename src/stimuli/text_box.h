#pragma once
// A block of TrueType text placed on the canvas: a font, a string, a position, a wrap width,
// an alignment and a colour, with an optional filled background around it. The block is
// laid out once and its box kept until a setting that changes the layout changes; the
// Font keeps the glyphs of the layout, so drawing the same box frame after frame neither
// measures nor shapes anything again. Linux only, like Font. Main thread only.
//
// Placement. The position is first rounded to the nearest whole pixel; the text is drawn
// there as Canvas::text draws it, with the layout made of align, anchor, wrapWidth and
// lineSpacing: align says where each line sits horizontally (starting at x, centred on x,
// ending at x), anchor what y is (the block's top, its middle, the first line's baseline,
// its bottom). The text's box is Font::measure's box (each edge rounded to the pixel as
// glyph origins are) widened to Font::inkBox's where glyphs reach past their advances,
// moved to that point; so every pixel the text inks lies in it. With the background on, the
// box grows by the padding (rounded to whole pixels) on each side and the background fills
// it, both edges inclusive, under the text. Text that lays out no glyphs (an empty string)
// has no box: box() gives an empty rectangle at the point (right < left) and nothing is
// drawn, background included.
//
// Bad input: no font, a padding below 0, a wrap width below 0, and a position, padding, wrap
// width or line spacing that is NaN or infinite throw "ARGUMENT ERROR" naming the field
// and its value; text that is not UTF-8 throws "TEXT ERROR". Both come from the constructor
// and the setters alike, and the box keeps its settings. The font is held by reference:
// it must outlive the box (or be replaced with setFont first). Drawing leaves the GL state
// as it found it.
#include <string>

#include "canvas/canvas.h"
#include "core/color.h"
#include "core/point.h"
#include "core/rectangle.h"
#include "core/text_layout.h"

namespace Oculomata {

class Font;

class TextBox {
public:
  // Every field of the box, with its default.
  struct Settings {
    const Font* font = nullptr;                  // the font (required); it must outlive the box
    std::string text;                            // UTF-8; '\n' breaks a line
    Point position = Point(0, 0);                // where the text is drawn, in canvas pixels
    TextLayout::Align align = TextLayout::LEFT;  // what position.x is, and how the lines align
    TextLayout::Anchor anchor = TextLayout::TOP; // what position.y is
    double wrapWidth = 0;                        // lines wider than this many pixels wrap (0: none)
    double lineSpacing = 1.0;                    // distance between baselines, in line heights
    Color color = Color(1.0, 1.0, 1.0);          // the text's colour
    bool background = false;                     // whether a filled background is drawn under the text
    Color backgroundColor = Color(0.0, 0.0, 0.0); // the background's colour
    double padding = 0;                          // pixels of background around the text on each side
  };

  // A box of text in font, with the other settings at their defaults; throws "TEXT ERROR"
  // for text that is not UTF-8.
  explicit TextBox(const Font& font, const std::string& text = "");
  // A box of these settings; throws "ARGUMENT ERROR" or "TEXT ERROR" for bad ones.
  explicit TextBox(const Settings& s);

  // Draws the background (when on), then the text, on canvas c.
  void draw(Canvas& c) const;
  // Draws it on the default canvas (Display); nothing without one.
  void draw() const;
  // The rectangle the box covers, background included, pixel-inclusive (see above).
  Rectangle box() const;

  // The settings in force.
  const Settings& settings() const { return s_; }
  // Each setter checks its value as the constructor does and returns the box.
  TextBox& setFont(const Font& font);
  TextBox& setText(const std::string& utf8);
  TextBox& setPosition(Point position);
  TextBox& setPosition(double x, double y) { return setPosition(Point(x, y)); }
  TextBox& setAlign(TextLayout::Align align);
  TextBox& setAnchor(TextLayout::Anchor anchor);
  TextBox& setWrapWidth(double pixels);
  TextBox& setLineSpacing(double lineHeights);
  TextBox& setColor(const Color& c);
  TextBox& setBackground(bool on);
  TextBox& setBackgroundColor(const Color& c);
  TextBox& setPadding(double pixels);
  // All settings at once.
  TextBox& set(const Settings& s);

  // How many times the text has been laid out and measured (for tests and tools): once
  // when first drawn or asked for its box, and again only after a setting that changes
  // the layout (font, text, align, anchor, wrap width, line spacing) took a new value.
  unsigned long measurements() const { return measurements_; }

private:
  TextLayout layout() const;
  // The text's box (advances and ink) relative to the drawing point, measured now when the
  // layout changed since.
  const Rectangle& measured() const;
  // The position rounded to whole pixels, where the text is drawn.
  Point drawingPoint() const;
  void changed() { stale_ = true; }

  Settings s_;
  mutable Rectangle measured_;
  mutable bool stale_ = true;
  mutable bool empty_ = false;
  mutable unsigned long measurements_ = 0;
};

}  // namespace Oculomata
