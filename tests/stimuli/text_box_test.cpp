// Text boxes read back against Font::measure and their own box: ink inside it, alignment and
// wrapping, the background's padding, the measured box kept until the layout changes, the
// GL state, bad input.
#include <gtest/gtest.h>

// Must come before GL/gl.h: the extension header that it pulls in looks at this macro when it is
// included, and defining it later changes nothing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>


#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "canvas/display.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "stimuli/text_box.h"
#include "text/font.h"

using namespace Oculomata;
using CanvasTest::RGB;
using CanvasTest::Snapshot;

namespace {

// Long enough to break into several lines at the wrap widths used below. The tests also rely on a
// line starting with "jumps".
const std::string kPangram = "The quick brown fox jumps over the lazy dog, then rests.";

// Font::measure's box (edges rounded as glyph origins are) widened to Font::inkBox's, at
// (x, y) rounded to whole pixels.
Rectangle expectedBox(const Oculomata::Font& font, const std::string& text, const TextLayout& l, double x, double y) {
  // Both boxes are relative to the layout's origin; x and y are added only after rounding, so a
  // fractional position moves the whole box by whole pixels.
  const Rectangle m = font.measure(text, l), ink = font.inkBox(text, l);
  // Halves round up: 700.4 becomes 700 and 300.6 becomes 301.
  x = std::floor(x + 0.5);
  y = std::floor(y + 0.5);
  Rectangle r;
  r.left = x + std::min(std::floor(m.left + 0.5), ink.left);
  // The right edge is the last pixel inside the box. The edge one past it is rounded and then
  // stepped back by one: 99.6 gives floor(101.1) - 1 = 100. The bottom is treated the same way.
  r.right = x + std::max(std::floor(m.right + 1.5) - 1, ink.right);
  r.top = y + std::min(std::floor(m.top + 0.5), ink.top);
  r.bottom = y + std::max(std::floor(m.bottom + 1.5) - 1, ink.bottom);
  return r;
}

// The four edges as one string, so a failed comparison shows the whole box at once. The fractions
// are dropped.
std::string edges(const Rectangle& r) {
  return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + " - " + std::to_string(int(r.right)) + "," +
         std::to_string(int(r.bottom));
}

class TextBoxTest : public CanvasFixture {
protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    font_ = std::make_unique<Oculomata::Font>("DejaVu Sans", 24);
  }
  // A box's settings hold a pointer to the font, so the font lives in the fixture, which outlasts
  // the boxes a test makes.
  std::unique_ptr<Oculomata::Font> font_;
};

// Checks each box three ways: against the font's own measurements, against the point it is aligned
// to, and against the pixels actually drawn.
TEST_F(TextBoxTest, InkStaysInsideTheBoxThatAlignmentAndWrappingGive) {
  struct Case {
    const char* name;
    TextLayout::Align align;
    TextLayout::Anchor anchor;
    // 0 means no wrapping; lines then break only at a newline.
    double wrap;
    Point at;
    std::string text;
  };
  const Case cases[] = {
      {"left, top", TextLayout::LEFT, TextLayout::TOP, 0, Point(40, 60), "Left at forty"},
      {"centre, middle", TextLayout::CENTER, TextLayout::MIDDLE, 0, Point(512, 384), "Centred (odd)"},
      {"right, bottom", TextLayout::RIGHT, TextLayout::BOTTOM, 0, Point(1000, 700), "Ends at a thousand"},
      {"right, baseline, fractional point", TextLayout::RIGHT, TextLayout::BASELINE, 0, Point(700.4, 300.6), "Baseline 42"},
      {"left, wrapped at 300", TextLayout::LEFT, TextLayout::TOP, 300, Point(100, 100), kPangram},
      {"centre, wrapped at 250", TextLayout::CENTER, TextLayout::MIDDLE, 250, Point(512, 384), kPangram},
      {"right, wrapped at 200, two paragraphs", TextLayout::RIGHT, TextLayout::TOP, 200, Point(900, 80),
       kPangram + "\nAnd again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->clear(Color::black, Canvas::BACK);
    TextBox box(*font_, c.text);
    box.setAlign(c.align).setAnchor(c.anchor).setWrapWidth(c.wrap).setPosition(c.at);
    // The same layout built without the box, so the expected edges come from the font and not from
    // what the box stored.
    TextLayout l;
    l.align = c.align;
    l.anchor = c.anchor;
    l.wrapWidth = c.wrap;
    const Rectangle r = box.box();
    EXPECT_EQ(edges(r), edges(expectedBox(*font_, c.text, l, c.at.x, c.at.y)));
    // Unwrapped, these lines' ink keeps within their advances: the alignment's own edge falls
    // on the point. Wrapped, a line starts with the 'j' of "jumps", whose ink reaches left of
    // its advance, and the box takes it in; the advances keep within the wrap.
    const double x = std::floor(c.at.x + 0.5);
    if (c.wrap > 0) {
      // The limit applies to the advances, not to the ink, so the box itself may be wider than the
      // wrap.
      EXPECT_LE(font_->measure(c.text, l).getWidth(), c.wrap);
      EXPECT_LT(r.left, std::floor(c.at.x + font_->measure(c.text, l).left + 0.5));
      EXPECT_GT(r.getHeight(), 2 * font_->lineHeight());  // it did wrap
    } else if (c.align == TextLayout::LEFT) {
      EXPECT_EQ(r.left, x);
    } else if (c.align == TextLayout::RIGHT) {
      // The right edge is inclusive, so text that ends at 1000 has its last pixel in column 999.
      EXPECT_EQ(r.right + 1, x);
    } else {
      // Whole-pixel edges cannot always be centred exactly. A box from 500 to 524 is 25 pixels
      // wide with its middle at 512.5, half a pixel from 512.
      EXPECT_LE(std::fabs((r.left + r.right + 1) / 2 - x), 1.0);
    }
    box.draw(*canvas);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const Snapshot s = back();
    // False when nothing was drawn; without this the comparisons below would run on zeros and say
    // nothing about the ink.
    ASSERT_TRUE(s.bounds(black, x0, y0, x1, y1));
    // Inequalities, because the box also takes in the advances and can be larger than the ink.
    EXPECT_GE(x0, r.left);
    EXPECT_GE(y0, r.top);
    EXPECT_LE(x1, r.right);
    EXPECT_LE(y1, r.bottom);
  }
}

TEST_F(TextBoxTest, TheBackgroundFillsTheTextBoxGrownByThePadding) {
  const RGB grey{128, 128, 128};
  // Padding is rounded to whole pixels, halves up: 2.4 is drawn as 2 and 3.5 as 4. With 0 the
  // background is just the text's box.
  const double paddings[] = {0, 7, 2.4, 3.5};
  for (double pad : paddings) {
    SCOPED_TRACE("padding " + std::to_string(pad));
    canvas->clear(Color::black, Canvas::BACK);
    TextBox box(*font_, "Padded\nbox");
    box.setPosition(300, 200).setAlign(TextLayout::CENTER).setPadding(pad);
    // Taken while the background is still off: the padding is already set but does not yet grow
    // the box, so this is the text's box alone. It has to be read before the next line.
    const Rectangle text = box.box();
    // 128 / 255 comes back as level 128 in each channel, which lets the ring be compared with grey
    // exactly.
    box.setBackground(true).setBackgroundColor(Color(128 / 255.0)).setColor(Color::white);
    const Rectangle r = box.box();
    const double p = std::floor(pad + 0.5);
    EXPECT_EQ(edges(r), edges(Rectangle(text.left - p, text.top - p, text.right + p, text.bottom + p)));
    box.draw();  // on the default canvas, the fixture's
    const Snapshot s = back();
    const int l = int(r.left), t = int(r.top), rt = int(r.right), b = int(r.bottom);
    // Nothing outside, the padding ring all background, ink inside the text's box.
    EXPECT_EQ(s.countNot(black, l - 3, t - 3, rt + 3, t - 1), 0);
    // With the strip above, these cover a border three pixels wide on all four sides, which must
    // still hold the cleared black.
    EXPECT_EQ(s.countNot(black, l - 3, b + 1, rt + 3, b + 3), 0);
    EXPECT_EQ(s.countNot(black, l - 3, t, l - 1, b), 0);
    EXPECT_EQ(s.countNot(black, rt + 1, t, rt + 3, b), 0);
    // Without padding there is no ring to look at: the strips would end before they start.
    if (p > 0) {
      // Four strips, each as thick as the rounded padding; for 7 the top one is rows t to t + 6.
      // Text that strayed into the padding would show here.
      EXPECT_EQ(s.countNot(grey, l, t, rt, t + int(p) - 1), 0);
      EXPECT_EQ(s.countNot(grey, l, b - int(p) + 1, rt, b), 0);
      EXPECT_EQ(s.countNot(grey, l, t, l + int(p) - 1, b), 0);
      EXPECT_EQ(s.countNot(grey, rt - int(p) + 1, t, rt, b), 0);
    }
    // Opposite corners, checked for padding 0 as well, show that the background reaches the box's
    // edges.
    EXPECT_EQ(s.at(l, t), grey);
    EXPECT_EQ(s.at(rt, b), grey);
    EXPECT_GT(s.countNot(grey, l, t, rt, b), 0);  // the text, over the background
  }
  // Text that lays out nothing has an empty box and draws nothing, background included.
  canvas->clear(Color::black, Canvas::BACK);
  TextBox empty(*font_, "");
  empty.setPosition(100, 100).setBackground(true).setBackgroundColor(Color::white).setPadding(5);
  const Rectangle e = empty.box();
  // A right edge left of the left edge is how an empty box is told.
  EXPECT_LT(e.right, e.left);
  // The padding of 5 is not applied to an empty box, or this would be 95.
  EXPECT_EQ(e.left, 100);
  empty.draw(*canvas);
  int x0, y0, x1, y1;
  // White on black would show at once, so no bounds means that the background was skipped too.
  EXPECT_FALSE(back().bounds(black, x0, y0, x1, y1));
}

// Counts the box's measurements through measurements() and, as a second witness, looks at which
// layout the font used last. The box is carried from one step to the next, so the order of the
// steps matters.
TEST_F(TextBoxTest, TheBoxIsMeasuredAgainOnlyWhenTheLayoutChanges) {
  TextBox box(*font_, kPangram);
  box.setWrapWidth(400);
  // Building the box and setting its width measure nothing; the work waits for the first question,
  // which box() asks on the next line. The drawing after it uses the kept result.
  EXPECT_EQ(box.measurements(), 0u);
  const Rectangle first = box.box();
  box.draw(*canvas);
  EXPECT_EQ(box.measurements(), 1u);
  // Another layout of the string measured since comes first in the font's cache; the box's
  // own questions and drawing it with nothing changed measure nothing.
  TextLayout other;
  other.wrapWidth = 123;
  font_->measure(kPangram, other);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(edges(box.box()), edges(first));
  ASSERT_FALSE(font_->cachedLayouts(kPangram).empty());
  // Had the box gone back to the font, its own layout would be at the front of the cache instead
  // of this one.
  EXPECT_EQ(font_->cachedLayouts(kPangram).front(), other);
  // Settings outside the layout, and layout settings given their own value again.
  box.setPosition(10, 20).setColor(Color::red).setBackground(true).setPadding(4).setBackgroundColor(Color::blue);
  // The alignment, anchor and spacing here were not set before, so these calls also rely on LEFT,
  // TOP and 1 being the defaults.
  box.setText(kPangram).setWrapWidth(400).setAlign(TextLayout::LEFT).setAnchor(TextLayout::TOP).setLineSpacing(1);
  box.setFont(*font_).draw(*canvas);
  box.box();
  EXPECT_EQ(box.measurements(), 1u);

  // Each layout setting with a new value measures once more, and the box follows.
  Oculomata::Font bigger("DejaVu Sans", 32);
  // The changes are applied in turn to the same box and add up: by the last row it has the wrap at
  // 250, right alignment, the bottom anchor, spacing 1.5 and the larger font.
  struct Change {
    const char* name;
    std::function<void()> apply;
  } changes[] = {
      {"text", [&] { box.setText("Short"); }},
      {"wrap width", [&] { box.setText(kPangram).setWrapWidth(250); }},
      {"align", [&] { box.setAlign(TextLayout::RIGHT); }},
      {"anchor", [&] { box.setAnchor(TextLayout::BOTTOM); }},
      {"line spacing", [&] { box.setLineSpacing(1.5); }},
      {"font", [&] { box.setFont(bigger); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const unsigned long before = box.measurements();
    c.apply();
    box.box();
    // The second question must be answered from the kept box; the counts below have no room for a
    // measurement at every call.
    box.box();
    EXPECT_GE(box.measurements(), before + 1);
    EXPECT_LE(box.measurements(), before + 2);  // "wrap width" changes the text back too, at once
    const TextBox::Settings& s = box.settings();
    TextLayout l;
    l.align = s.align;
    l.anchor = s.anchor;
    l.wrapWidth = s.wrapWidth;
    l.lineSpacing = s.lineSpacing;
    // Position (10, 20) and, two lines on, padding 4 are the values set before the loop. The
    // expected layout itself is rebuilt from the box's current settings.
    const Rectangle expected = expectedBox(*s.font, s.text, l, 10, 20);
    const Rectangle got = box.box();
    EXPECT_EQ(edges(got), edges(Rectangle(expected.left - 4, expected.top - 4, expected.right + 4, expected.bottom + 4)));
    // The new layout was laid out by the font, and is the one it used last.
    ASSERT_FALSE(s.font->cachedLayouts(s.text).empty());
    // Here the front of the cache must be the box's own layout, the reverse of the earlier check:
    // the box really asked the font again.
    EXPECT_EQ(s.font->cachedLayouts(s.text).front(), l);
  }
}

TEST_F(TextBoxTest, DrawingLeavesTheRendererStateAsItFoundIt) {
  // Everything is read as a double so that one loop can compare it. The colour probe weights its
  // components so that a change in one shows: 0.25 + 2 * 0.5 + 4 * 0.5 = 3.25 for the colour set
  // below.
  struct Probe {
    const char* name;
    std::function<double()> read;
  } probes[] = {
      {"current colour", [] { GLfloat v[4]; glGetFloatv(GL_CURRENT_COLOR, v); return double(v[0] + 2 * v[1] + 4 * v[3]); }},
      {"blending", [] { return double(glIsEnabled(GL_BLEND)); }},
      {"blend source", [] { GLint v; glGetIntegerv(GL_BLEND_SRC, &v); return double(v); }},
      {"texturing", [] { return double(glIsEnabled(GL_TEXTURE_2D)); }},
      {"texture", [] { GLint v; glGetIntegerv(GL_TEXTURE_BINDING_2D, &v); return double(v); }},
      {"vertex array", [] { return double(glIsEnabled(GL_VERTEX_ARRAY)); }},
      {"matrix mode", [] { GLint v; glGetIntegerv(GL_MATRIX_MODE, &v); return double(v); }},
  };
  TextBox box(*font_, "State");
  // The background is on so that both the filled rectangle and the glyphs are drawn between the
  // two readings.
  box.setPosition(200, 200).setBackground(true).setBackgroundColor(Color(0.2, 0.4, 0.6)).setPadding(6);
  // A colour that is neither the background's nor a plain default, so one left behind by the
  // drawing is noticed.
  glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
  std::vector<double> before;
  for (const Probe& p : probes) before.push_back(p.read());
  box.draw(*canvas);
  for (std::size_t n = 0; n < before.size(); ++n) EXPECT_EQ(probes[n].read(), before[n]) << probes[n].name;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextBoxTest, BadInputIsRefusedNamingTheFieldAndValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  TextBox box(*font_, "Kept");
  box.setPosition(50, 60).setPadding(3).setWrapWidth(500);
  // A copy, taken before any bad call, to compare the box with at the end.
  const TextBox::Settings kept = box.settings();
  // Starts from valid settings and spoils one field, so the refusal can only be about that field.
  auto with = [&](const std::function<void(TextBox::Settings&)>& change) {
    TextBox::Settings s = kept;
    change(s);
    return s;
  };
  struct Bad {
    const char* title;
    // For text the message gives the offset of the bad byte. In "bad\xC3" it is 3, where a
    // two-byte UTF-8 sequence starts and the string ends; 0xFF cannot occur in UTF-8 at all, so it
    // is refused at 0.
    const char* what;  // in the message
    std::function<void()> call;
  } bad[] = {
      {"ARGUMENT ERROR", "font is not given", [&] { TextBox{TextBox::Settings()}; }},
      {"ARGUMENT ERROR", "font is not given", [&] { box.set(with([](TextBox::Settings& s) { s.font = nullptr; })); }},
      {"ARGUMENT ERROR", "padding -1", [&] { box.setPadding(-1); }},
      {"ARGUMENT ERROR", "padding nan", [&] { TextBox{with([&](TextBox::Settings& s) { s.padding = nan; })}; }},
      {"ARGUMENT ERROR", "position.x nan", [&] { box.setPosition(nan, 5); }},
      {"ARGUMENT ERROR", "position.y inf", [&] { box.set(with([&](TextBox::Settings& s) { s.position.y = inf; })); }},
      {"ARGUMENT ERROR", "wrapWidth -10", [&] { box.setWrapWidth(-10); }},
      {"ARGUMENT ERROR", "wrapWidth inf", [&] { box.setWrapWidth(inf); }},
      {"ARGUMENT ERROR", "wrapWidth nan", [&] { TextBox{with([&](TextBox::Settings& s) { s.wrapWidth = nan; })}; }},
      {"ARGUMENT ERROR", "lineSpacing -inf", [&] { box.setLineSpacing(-inf); }},
      {"TEXT ERROR", "byte 3", [&] { box.setText("bad\xC3"); }},
      {"TEXT ERROR", "byte 0", [&] { TextBox(*font_, "\xFF"); }},
  };
  for (const Bad& b : bad) {
    try {
      b.call();
      // Recorded without stopping, so the remaining rows still run.
      ADD_FAILURE() << b.what << ": no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), b.title) << b.what;
      EXPECT_NE(e.message().find(b.what), std::string::npos) << e.message();
    }
  }
  // Rows that call setters or set() share this one box. All its fields are compared, because set()
  // is given a whole Settings and must not store part of it before refusing.
  const TextBox::Settings& s = box.settings();
  EXPECT_EQ(s.font, kept.font);
  EXPECT_EQ(s.text, kept.text);
  EXPECT_EQ(s.position.x, kept.position.x);
  EXPECT_EQ(s.position.y, kept.position.y);
  EXPECT_EQ(s.padding, kept.padding);
  EXPECT_EQ(s.wrapWidth, kept.wrapWidth);
  EXPECT_EQ(s.lineSpacing, kept.lineSpacing);
  EXPECT_EQ(s.align, kept.align);
  EXPECT_EQ(s.anchor, kept.anchor);
}

}  // namespace
