// askText drawn in a style: the style's colours at the style's places, read back from the
// screen; and the default look, pixel for pixel, as askText drew it before it had a style.
#include "input_fixture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "pixels.h"
#include "text/ask_text.h"
#include "text/font.h"

using namespace Oculomata;
using CanvasTest::RGB;
using CanvasTest::Snapshot;
using OculomataTest::InputTest;
using OculomataTest::waitFor;

namespace {

// askText's frame as it was drawn before it took a style, for the comparison.
void frameBeforeStyles(Canvas& canvas, const Oculomata::Font& font, const std::string& prompt, const std::string& line,
                       bool caretOn) {
  const Color ink(1.0, 1.0, 1.0);
  canvas.clear(Canvas::BACK);
  // On the fixture's 1024 x 768 canvas this puts the prompt's centre at x 512 and its bottom at y
  // 256, wrapped at 819.2 pixels; the line starts at x 204.8.
  const double cx = canvas.getWidth() / 2.0;
  const double promptY = canvas.getHeight() / 3.0;
  TextLayout centred;
  centred.align = TextLayout::CENTER;
  centred.anchor = TextLayout::BOTTOM;
  centred.wrapWidth = canvas.getWidth() * 0.8;
  if (!prompt.empty()) canvas.text(font, prompt, cx, promptY, ink, centred);
  const double left = canvas.getWidth() * 0.2;
  const double baseline = promptY + font.lineHeight() * 1.5;
  TextLayout atBaseline;
  atBaseline.anchor = TextLayout::BASELINE;
  double caretX = left;
  if (!line.empty()) {
    canvas.text(font, line, left, baseline, ink, atBaseline);
    // The caret stands 2 pixels past the right edge of the line's ink; max keeps it from falling
    // left of the line's start.
    caretX = std::max(left, font.measure(line, atBaseline).right + left + 2);
  }
  if (caretOn) canvas.rect(Rectangle(caretX, baseline - font.ascent(), caretX + 2, baseline + font.descent()), ink);
}

// askText holds the test's thread until Return arrives, so a second thread watches the screen,
// keeps a matching frame and taps the key. A test calls shootThenReturn, then askText, then joins
// watcher_; shot_ and shotTaken_ may be read only after that join.
class AskTextStyleTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked before going on without a display.
    if (HasFatalFailure()) return;
    CanvasTest::holdDriver();
    canvas_ = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    ASSERT_TRUE(canvas_->isCreated());
    font_ = std::make_unique<Oculomata::Font>("DejaVu Sans", 24);
    returnKey_ = keycodeOf(XK_Return);
    ASSERT_NE(returnKey_, 0u);
  }
  void TearDown() override {
    // Destroying or reassigning a std::thread that is still joinable ends the process, so a test
    // that left early is joined here, before the members its thread uses go away.
    if (watcher_.joinable()) watcher_.join();
    font_.reset();
    canvas_.reset();
    InputTest::TearDown();
  }
  Snapshot screen() {
    Snapshot s(1024, 768);
    // Reads the root window, so this is what the X server shows and not the contents of a GL
    // buffer.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, 1024, 768, AllPlanes, ZPixmap);
    if (!image) return s;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        // Unpacks 8 bits per channel with red on top: 0xFF8000 becomes 255, 128, 0.
        s.at(x, y) = RGB{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
      }
    XDestroyImage(image);
    return s;
  }
  // Keeps the first screen that pred accepts in shot_ (within 20 s), then taps Return.
  void shootThenReturn(std::function<bool(const Snapshot&)> pred) {
    // pred is copied into the thread, which outlives this call. What pred itself captured by
    // reference must stay alive until the join.
    watcher_ = std::thread([this, pred] {
      // A 1 x 1 placeholder keeps shot_ non-null when no frame matches; it is not a screen to
      // index, so check shotTaken_ first.
      shot_ = std::make_unique<Snapshot>(1, 1);
      const bool seen = waitFor(
          [&] {
            Snapshot s = screen();
            if (!pred(s)) return false;
            shot_ = std::make_unique<Snapshot>(s);
            return true;
          },
          std::chrono::milliseconds(20000));
      shotTaken_ = seen;
      // Return is tapped even after a timeout; otherwise askText would go on waiting and the test
      // would hang instead of failing.
      tap(returnKey_);
    });
  }
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<Oculomata::Font> font_;
  std::thread watcher_;
  std::unique_ptr<Snapshot> shot_;
  std::atomic<bool> shotTaken_{false};
  unsigned returnKey_ = 0;
};

TEST_F(AskTextStyleTest, TheStylesColoursAreDrawnAtItsPlaces) {
  struct Case {
    const char* what;
    RGB clearColour;               // the canvas's
    // With nullopt the canvas's clear colour must show through; a value must win over it, as blue
    // does over black in the second case.
    std::optional<Color> background;
    RGB backgroundSeen, textSeen, caretSeen;
    Color text, caret;
    double promptX, promptY, lineX;
  };
  const Case cases[] = {
      // The canvas cleared to white, the text black: the prompt shows, as the style says.
      {"black on the canvas's white", {255, 255, 255}, std::nullopt, {255, 255, 255}, {0, 0, 0}, {255, 0, 0},
       Color(0.0, 0.0, 0.0), Color(1.0, 0.0, 0.0), 100, 150, 300},
      {"yellow on blue", {0, 0, 0}, Color(0.0, 0.0, 1.0), {0, 0, 255}, {255, 255, 0}, {0, 255, 0},
       Color(1.0, 1.0, 0.0), Color(0.0, 1.0, 0.0), 600, 400, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    canvas_->setClearColor(Color(c.clearColour.r / 255.0, c.clearColour.g / 255.0, c.clearColour.b / 255.0));
    AskTextStyle style;
    style.text = c.text;
    style.caret = c.caret;
    style.background = c.background;
    style.promptX = c.promptX;
    style.promptY = c.promptY;
    style.promptAlign = TextLayout::LEFT;
    style.promptAnchor = TextLayout::TOP;
    style.lineX = c.lineX;
    style.lineGap = 3;
    // The caret of the empty line: from lineX, ascent above to descent below the baseline.
    const double baseline = c.promptY + font_->lineHeight() * 3;
    // One column into the 2-pixel bar and two rows above the baseline: lineX 300 gives column 301,
    // well inside the caret.
    const int caretX = static_cast<int>(c.lineX) + 1, caretY = static_cast<int>(std::lround(baseline)) - 2;
    // Arbitrary colours that neither case draws with, so state left behind by askText would differ
    // from them. They are read back from GL to compare what it actually stores.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    GLfloat clearBefore[4], colourBefore[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearBefore);
    glGetFloatv(GL_CURRENT_COLOR, colourBefore);
    // The caret's colour differs from the background and the text in both cases, so this pixel
    // matches only in a frame where the caret is drawn.
    shootThenReturn([&](const Snapshot& s) { return s.at(caretX, caretY) == c.caretSeen; });
    EXPECT_EQ(askText(*canvas_, *font_, "Name?", "", style), "");
    watcher_.join();
    ASSERT_TRUE(shotTaken_);
    const Snapshot& s = *shot_;
    // The caret is a solid bar of the caret colour, the rest of the frame the background,
    // but for the prompt: text-coloured pixels right of and below its point, none elsewhere.
    const Rectangle box = font_->measure("Name?");
    int inkInBox = 0, inkOutside = 0, other = 0;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const RGB p = s.at(x, y);
        // The measured box is relative to the prompt's point; one pixel of slack on each side
        // allows for rounding.
        const bool inPrompt = x >= c.promptX + box.left - 1 && x <= c.promptX + box.right + 1 &&
                              y >= c.promptY + box.top - 1 && y <= c.promptY + box.bottom + 1;
        const bool inCaret = x >= c.lineX && x <= c.lineX + 2 && y >= baseline - font_->ascent() - 1 &&
                             y <= baseline + font_->descent() + 1;
        // Blended glyph edges match neither colour and are tolerated inside the prompt's box only.
        // Elsewhere a pixel must be background, or caret colour within the caret's bar; text
        // colour there counts as stray ink.
        if (p == c.textSeen) (inPrompt ? inkInBox : inkOutside)++;
        else if (!(p == c.backgroundSeen) && !inPrompt && !(inCaret && p == c.caretSeen)) ++other;
      }
    EXPECT_GT(inkInBox, 20);
    EXPECT_EQ(inkOutside, 0);
    EXPECT_EQ(other, 0);
    // The bar's ends may fall between pixels, so the outermost rows are left out: a top at 200.4
    // starts the check at row 202.
    for (int y = static_cast<int>(std::ceil(baseline - font_->ascent())) + 1; y <= baseline + font_->descent() - 1; ++y)
      EXPECT_EQ(s.at(caretX, y), c.caretSeen) << "caret row " << y;
    // The GL state as it was.
    GLfloat clearAfter[4], colourAfter[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearAfter);
    glGetFloatv(GL_CURRENT_COLOR, colourAfter);
    EXPECT_EQ(std::memcmp(clearBefore, clearAfter, sizeof clearBefore), 0);
    EXPECT_EQ(std::memcmp(colourBefore, colourAfter, sizeof colourBefore), 0);
  }
}

TEST_F(AskTextStyleTest, TheDefaultLookIsAskTextsLookBeforeStyles) {
  canvas_->setClearColor(Color(0.2, 0.2, 0.2));
  const std::string prompt = "What is your first name? A prompt long enough to wrap at four fifths of the width.";
  // The expected frame is drawn and read back before askText runs, with the caret on because the
  // watcher waits for a frame that shows it.
  frameBeforeStyles(*canvas_, *font_, prompt, "Ana", true);
  const Snapshot caretOn = CanvasTest::readBuffer(1024, 768);
  // Through the old call and through the new one with the default style.
  for (bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "default style" : "no style");
    shootThenReturn([&](const Snapshot& s) {
      // One differing pixel rejects the frame, and the watcher polls again until its 20 seconds
      // are up.
      for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
          if (!(s.at(x, y) == caretOn.at(x, y))) return false;
      return true;
    });
    // Return is the only key sent, so the initial text must come back unchanged.
    const std::string line = styled ? askText(*canvas_, *font_, prompt, "Ana", AskTextStyle())
                                    : askText(*canvas_, *font_, prompt, "Ana");
    watcher_.join();
    EXPECT_EQ(line, "Ana");
    EXPECT_TRUE(shotTaken_) << "no frame matched the look before styles";
  }
}

TEST_F(AskTextStyleTest, AStyleThatPlacesNothingIsRefused) {
  struct Case {
    const char* what;
    // Each case spoils a single field of an otherwise default style, so a refusal can be traced to
    // that field.
    std::function<void(AskTextStyle&)> spoil;
  };
  const Case cases[] = {
      {"prompt x NaN", [](AskTextStyle& s) { s.promptX = NAN; }},
      {"line x infinite", [](AskTextStyle& s) { s.lineX = INFINITY; }},
      {"negative wrap", [](AskTextStyle& s) { s.wrapWidth = -1; }},
      {"gap NaN", [](AskTextStyle& s) { s.lineGap = NAN; }},
  };
  for (const Case& c : cases) {
    AskTextStyle style;
    c.spoil(style);
    try {
      // No watcher runs here and nothing taps Return, so the exception has to come before askText
      // starts waiting for keys.
      askText(*canvas_, *font_, "Name?", "", style);
      ADD_FAILURE() << c.what << ": askText returned";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "ARGUMENT ERROR") << c.what;
    }
  }
}

}  // namespace
