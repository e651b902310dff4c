// Typed text under the keyboard layout in force: the same key positions give each layout's
// characters (dead keys included), and askText edits and returns a typed line.
#include "input_fixture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "pixels.h"
#include "text/ask_text.h"
#include "text/font.h"

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::runCommand;
using OculomataTest::waitFor;

namespace {

class TypedTextTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(setLayout("us"));
    // Key positions as the US layout names them.
    for (KeySym s : {XK_a, XK_q, XK_y, XK_z, XK_e, XK_2, XK_semicolon, XK_bracketleft, XK_grave, XK_b, XK_c,
                     XK_BackSpace, XK_Return, XK_Escape, XK_Shift_L, XK_Left})
      at_[s] = keycodeOf(s);
    for (const auto& [sym, code] : at_) ASSERT_NE(code, 0u) << XKeysymToString(sym);
    Input::flushText();
  }
  bool setLayout(const std::string& layout) {
    return runCommand("setxkbmap -display " + server_->display() + " " + layout + " >/dev/null 2>&1") == 0;
  }
  // Everything typed since the last call, up to the settle marker (whose "=" is dropped).
  std::string typed() {
    settle();
    std::string all, piece;
    while (Input::nextText(piece)) all += piece;
    if (!all.empty() && all.back() == '=') all.pop_back();
    return all;
  }
  std::map<KeySym, unsigned> at_;
};

TEST_F(TypedTextTest, TheSameKeysTypeEachLayoutsCharacters) {
  struct Case {
    const char* layout;
    std::vector<KeySym> keys;  // US names of the positions tapped, in order
    bool shifted;
    const char* expected;
  };
  const Case cases[] = {
      {"us", {XK_a, XK_q, XK_y, XK_semicolon, XK_grave}, false, "aqy;`"},
      {"us", {XK_a, XK_2}, true, "A@"},
      {"de", {XK_a, XK_y, XK_z, XK_semicolon, XK_bracketleft}, false, "azyöü"},
      {"de", {XK_2, XK_semicolon}, true, "\"Ö"},
      // De: the key left of 1 is a dead circumflex.
      {"de", {XK_grave, XK_e, XK_grave, XK_a}, false, "êâ"},
      {"fr", {XK_a, XK_q, XK_z, XK_semicolon, XK_2}, false, "qawmé"},
      // Fr: the key right of P is a dead circumflex.
      {"fr", {XK_bracketleft, XK_e}, false, "ê"},
      {"fr", {XK_q}, true, "A"},
      // Back-space, Return, Escape and the arrows type nothing.
      {"us", {XK_b, XK_BackSpace, XK_Return, XK_Escape, XK_Left, XK_c}, false, "bc"},
  };
  std::string current;
  for (const Case& c : cases) {
    if (current != c.layout) {
      ASSERT_TRUE(setLayout(c.layout)) << c.layout;
      current = c.layout;
      typed();
    }
    if (c.shifted) key(at_[XK_Shift_L], true);
    for (KeySym s : c.keys) tap(at_[s]);
    if (c.shifted) key(at_[XK_Shift_L], false);
    EXPECT_EQ(typed(), c.expected) << "layout " << c.layout << (c.shifted ? " with Shift" : "");
  }
}

TEST_F(TypedTextTest, TextEventsAreStampedWithTheirKeyEvents) {
  Input::flushEvents();
  tap(at_[XK_b]);
  settle();
  TextEvent text;
  ASSERT_TRUE(Input::nextText(text));
  EXPECT_EQ(text.utf8, "b");
  InputEvent press;
  ASSERT_TRUE(Input::nextEvent(press));
  EXPECT_EQ(press.kind, InputEvent::KEY_DOWN);
  EXPECT_EQ(press.code, Keyboard::B);
  EXPECT_EQ(text.time, press.time);
  EXPECT_EQ(text.serverTime, press.serverTime);
}

// askText on a canvas of the test's server, with keys typed from a second thread once the
// caret is on the screen.
class AskTextTest : public TypedTextTest {
protected:
  void SetUp() override {
    TypedTextTest::SetUp();
    if (HasFatalFailure()) return;
    CanvasTest::holdDriver();
    canvas_ = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    ASSERT_TRUE(canvas_->isCreated());
    canvas_->setClearColor(Color::black);
    canvas_->clear(Canvas::BOTH);
  }
  void TearDown() override {
    if (typist_.joinable()) typist_.join();
    canvas_.reset();
    InputTest::TearDown();
  }
  // Whether the screen shows anything but black (askText's prompt and caret).
  bool somethingShown() {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, 1024, 768, AllPlanes, ZPixmap);
    if (!image) return false;
    bool shown = false;
    for (int y = 0; y < 768 && !shown; y += 2)
      for (int x = 0; x < 1024 && !shown; ++x) shown = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return shown;
  }
  // Types keys (with Shift for the ones in shifted) once askText shows its frame.
  void typeWhenShown(std::vector<KeySym> keys) {
    typist_ = std::thread([this, keys] {
      if (!waitFor([this] { return somethingShown(); }, std::chrono::milliseconds(60000))) return;
      for (KeySym s : keys) tap(at_[s]);
    });
  }
  std::unique_ptr<Canvas> canvas_;
  std::thread typist_;
};

TEST_F(AskTextTest, ReturnsTheTypedLineWithBackSpaceApplied) {
  Oculomata::Font font("DejaVu Sans", 24);
  ASSERT_TRUE(setLayout("de"));
  typeWhenShown({XK_b, XK_a, XK_z, XK_BackSpace, XK_y, XK_grave, XK_e, XK_BackSpace, XK_semicolon, XK_Return});
  // "baz" → "ba" → "baz" (y is z on de) → "bazê" → "baz" → "bazö"
  EXPECT_EQ(askText(*canvas_, font, "Name?", "x"), "xbazö");
}

TEST_F(AskTextTest, EscapeThrows) {
  Oculomata::Font font("DejaVu Sans", 24);
  typeWhenShown({XK_a, XK_Escape});
  try {
    askText(*canvas_, font, "Name?");
    ADD_FAILURE() << "askText returned";
  } catch (const Exception& e) {
    EXPECT_EQ(e.title(), "TEXT ENTRY ABANDONED");
  }
}

TEST_F(AskTextTest, EscapeThrowsTheAbandonedTypeWithItsTitle) {
  Oculomata::Font font("DejaVu Sans", 24);
  typeWhenShown({XK_Escape});
  try {
    askText(*canvas_, font, "Name?");
    ADD_FAILURE() << "askText returned";
  } catch (const TextEntryAbandoned& e) {
    EXPECT_EQ(e.title(), "TEXT ENTRY ABANDONED");
    EXPECT_EQ(e.type(), typeid(Oculomata::Font));
  }
}

TEST_F(AskTextTest, RefusesTextThatIsNotUtf8AndAStoppedListener) {
  Oculomata::Font font("DejaVu Sans", 24);
  struct Case {
    const char* prompt;
    const char* initial;
    bool listening;
    const char* title;
  };
  const Case cases[] = {
      {"bad \xC3", "", true, "TEXT ERROR"},
      {"Name?", "\xFF", true, "TEXT ERROR"},
      {"Name?", "", false, "INPUT ERROR"},
  };
  for (const Case& c : cases) {
    if (!c.listening) Input::stopListener();
    try {
      askText(*canvas_, font, c.prompt, c.initial);
      ADD_FAILURE() << "askText returned for " << c.title;
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), c.title);
    }
  }
}

}  // namespace
