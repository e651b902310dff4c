// Key states and latches, with keys injected through XTest into the test's own server.
#include "input_fixture.h"

#include <X11/keysym.h>

#include <iterator>

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::waitFor;

namespace {

class KeyboardTest : public InputTest {};

TEST_F(KeyboardTest, HeldKeyIsPressedEveryTimeAndLatchesOnce) {
  unsigned a = keycodeOf(XK_a);
  key(a, true);
  ASSERT_TRUE(waitFor([] { return Input::get(Keyboard::A, Keyboard::PRESSED); }));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::PRESSED)) << i;
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::PUSHED));
  EXPECT_FALSE(Input::get(Keyboard::A, Keyboard::PUSHED));
  EXPECT_FALSE(Input::get(Keyboard::A, Keyboard::RELEASED));
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::PRESSED));

  key(a, false);
  ASSERT_TRUE(waitFor([] { return !Input::get(Keyboard::A, Keyboard::PRESSED); }));
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::RELEASED));
  EXPECT_FALSE(Input::get(Keyboard::A, Keyboard::RELEASED));
  EXPECT_FALSE(Input::get(Keyboard::A, Keyboard::PUSHED));
  EXPECT_FALSE(Input::get(Keyboard::A, Keyboard::PRESSED));
}

TEST_F(KeyboardTest, TwoPressesBetweenQueriesGiveOnePushed) {
  unsigned space = keycodeOf(XK_space);
  tap(space);
  tap(space);
  settle();
  EXPECT_TRUE(Input::get(Keyboard::SPACE, Keyboard::PUSHED));
  EXPECT_FALSE(Input::get(Keyboard::SPACE, Keyboard::PUSHED));
  EXPECT_TRUE(Input::get(Keyboard::SPACE, Keyboard::RELEASED));
  EXPECT_FALSE(Input::get(Keyboard::SPACE, Keyboard::RELEASED));
}

TEST_F(KeyboardTest, PressShorterThanAMillisecondStillLatches) {
  // Press and release in one request stream, no delay between them.
  unsigned esc = keycodeOf(XK_Escape);
  tap(esc);
  settle();
  EXPECT_FALSE(Input::get(Keyboard::ESCAPE, Keyboard::PRESSED));
  EXPECT_TRUE(Input::get(Keyboard::ESCAPE, Keyboard::PUSHED));
  EXPECT_TRUE(Input::get(Keyboard::ESCAPE, Keyboard::RELEASED));
}

TEST_F(KeyboardTest, EscapePushedIsTrueOnceAfterEachPress) {
  unsigned esc = keycodeOf(XK_Escape);
  for (int press = 0; press < 3; ++press) {
    EXPECT_FALSE(Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) << press;
    tap(esc);
    settle();
    EXPECT_TRUE(Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) << press;
  }
}

TEST_F(KeyboardTest, RefreshDropsLatchesButNotPressed) {
  unsigned b = keycodeOf(XK_b), c = keycodeOf(XK_c);
  tap(b);
  key(c, true);
  settle();
  Input::refresh();
  EXPECT_FALSE(Input::get(Keyboard::B, Keyboard::PUSHED));
  EXPECT_FALSE(Input::get(Keyboard::B, Keyboard::RELEASED));
  EXPECT_FALSE(Input::get(Keyboard::C, Keyboard::PUSHED));
  EXPECT_TRUE(Input::get(Keyboard::C, Keyboard::PRESSED));
  // Latches set after the refresh are kept.
  key(c, false);
  settle();
  EXPECT_TRUE(Input::get(Keyboard::C, Keyboard::RELEASED));
}

TEST_F(KeyboardTest, PreviousCatchesUpWithAKeyHeldByItselfAndIsConsumedUntilTheNextKeyEvent) {
  unsigned d = keycodeOf(XK_d), e = keycodeOf(XK_e);
  EXPECT_FALSE(Input::get(Keyboard::D, Keyboard::PREVIOUS));  // never down yet

  // Held alone, with no other key event after it: a step shortly after the press makes the
  // row before the latest show it down, so PRESSED && PREVIOUS reads as "held".
  key(d, true);
  ASSERT_TRUE(waitFor([] { return Input::get(Keyboard::D, Keyboard::PREVIOUS); }));
  EXPECT_TRUE(Input::get(Keyboard::D, Keyboard::PRESSED));
  // Reading it clears the bit, and nothing steps again until the next key event.
  EXPECT_FALSE(Input::get(Keyboard::D, Keyboard::PREVIOUS));
  EXPECT_FALSE(Input::get(Keyboard::E, Keyboard::PREVIOUS));

  // Another key's event steps the rows again: D is still down before it.
  key(e, true);
  ASSERT_TRUE(waitFor([] { return Input::get(Keyboard::E, Keyboard::PREVIOUS); }));
  EXPECT_TRUE(Input::get(Keyboard::D, Keyboard::PREVIOUS));
  EXPECT_FALSE(Input::get(Keyboard::D, Keyboard::PREVIOUS));

  // Once other events followed the releases, the row before the latest shows them up.
  key(d, false);
  key(e, false);
  settle();
  EXPECT_FALSE(Input::get(Keyboard::D, Keyboard::PREVIOUS));
  EXPECT_FALSE(Input::get(Keyboard::E, Keyboard::PREVIOUS));
  EXPECT_FALSE(Input::get(Keyboard::D, Keyboard::PRESSED));
  EXPECT_TRUE(Input::get(Keyboard::D, Keyboard::RELEASED));
}

TEST_F(KeyboardTest, KeyHeldAtStartIsAlsoDownBeforeTheLatestStep) {
  unsigned g = keycodeOf(XK_g);
  key(g, true);
  settle();
  Input::stopListener();
  Input::startListener();
  ASSERT_TRUE(Input::get(Keyboard::G, Keyboard::PRESSED));
  EXPECT_TRUE(waitFor([] { return Input::get(Keyboard::G, Keyboard::PREVIOUS); }));
  key(g, false);
  ASSERT_TRUE(waitFor([] { return Input::get(Keyboard::G, Keyboard::RELEASED); }));
}

TEST_F(KeyboardTest, UnboundAndKeylessCodesNeverAnswer) {
  // Every key of the keyboard goes down and up; codes without a key stay silent. Control,
  // Shift and Escape are among them, so the emergency chord is switched off meanwhile.
  // settle()'s own marker key is left out: a release of it among the others would let
  // settle() return before the last presses were taken in.
  Input::setEmergencyChord(false);
  int minKey, maxKey;
  XDisplayKeycodes(display_, &minKey, &maxKey);
  const unsigned marker = keycodeOf(XK_KP_Equal);
  auto everyKey = [&](bool down) {
    for (int k = minKey; k <= maxKey; ++k)
      if (static_cast<unsigned>(k) != marker) key(static_cast<unsigned>(k), down);
  };
  everyKey(true);
  everyKey(false);
  everyKey(true);
  settle();
  const int silent[] = {Keyboard::UNBOUND, Keyboard::kKeyCount, 127, 128, 255, -1, 1000};
  for (int code : silent)
    for (int state = 0; state < 4; ++state)
      EXPECT_FALSE(Input::get(static_cast<Keyboard::KeyCode>(code), static_cast<Keyboard::KeyState>(state)))
          << "code " << code << " state " << state;
  EXPECT_FALSE(Input::get(Keyboard::A, static_cast<Keyboard::KeyState>(4)));
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::PRESSED));  // the keys did arrive
  everyKey(false);
  Input::setEmergencyChord(true);
}

// The key each code binds on the server's US layout, by keysym; NoSymbol for codes with no
// key there (UNBOUND and the keys found only on Japanese keyboards).
struct Binding {
  Keyboard::KeyCode code;
  unsigned long keysym;
};

const Binding usBindings[] = {
    {Keyboard::NUM_1, XK_1}, {Keyboard::NUM_2, XK_2}, {Keyboard::NUM_3, XK_3}, {Keyboard::NUM_4, XK_4},
    {Keyboard::NUM_5, XK_5}, {Keyboard::NUM_6, XK_6}, {Keyboard::NUM_7, XK_7}, {Keyboard::NUM_8, XK_8},
    {Keyboard::NUM_9, XK_9}, {Keyboard::NUM_0, XK_0},
    {Keyboard::A, XK_a}, {Keyboard::B, XK_b}, {Keyboard::C, XK_c}, {Keyboard::D, XK_d}, {Keyboard::E, XK_e},
    {Keyboard::F, XK_f}, {Keyboard::G, XK_g}, {Keyboard::H, XK_h}, {Keyboard::I, XK_i}, {Keyboard::J, XK_j},
    {Keyboard::K, XK_k}, {Keyboard::L, XK_l}, {Keyboard::M, XK_m}, {Keyboard::N, XK_n}, {Keyboard::O, XK_o},
    {Keyboard::P, XK_p}, {Keyboard::Q, XK_q}, {Keyboard::R, XK_r}, {Keyboard::S, XK_s}, {Keyboard::T, XK_t},
    {Keyboard::U, XK_u}, {Keyboard::V, XK_v}, {Keyboard::W, XK_w}, {Keyboard::X, XK_x}, {Keyboard::Y, XK_y},
    {Keyboard::Z, XK_z},
    {Keyboard::COMMA, XK_comma}, {Keyboard::PERIOD, XK_period}, {Keyboard::SLASH, XK_slash},
    {Keyboard::PAD_0, XK_KP_0}, {Keyboard::PAD_1, XK_KP_1}, {Keyboard::PAD_2, XK_KP_2},
    {Keyboard::PAD_3, XK_KP_3}, {Keyboard::PAD_4, XK_KP_4}, {Keyboard::PAD_5, XK_KP_5},
    {Keyboard::PAD_6, XK_KP_6}, {Keyboard::PAD_7, XK_KP_7}, {Keyboard::PAD_8, XK_KP_8},
    {Keyboard::PAD_9, XK_KP_9},
    {Keyboard::RETURN, XK_Return}, {Keyboard::SPACE, XK_space}, {Keyboard::ESCAPE, XK_Escape},
    {Keyboard::UP, XK_Up}, {Keyboard::DOWN, XK_Down}, {Keyboard::LEFT, XK_Left}, {Keyboard::RIGHT, XK_Right},
    {Keyboard::SHIFT, XK_Shift_L}, {Keyboard::CONTROL, XK_Control_L}, {Keyboard::OPTION, XK_Alt_L},
    {Keyboard::MINUS, XK_minus}, {Keyboard::UNBOUND, NoSymbol}, {Keyboard::YEN, NoSymbol},
    {Keyboard::CARET, XK_equal}, {Keyboard::UNDERSCORE, NoSymbol}, {Keyboard::SEMICOLON, XK_semicolon},
    {Keyboard::COLON, XK_apostrophe}, {Keyboard::LEFT_BRACKET, XK_bracketright},
    {Keyboard::RIGHT_BRACKET, XK_backslash}, {Keyboard::AT, XK_bracketleft},
    {Keyboard::PAD_COMMA, NoSymbol}, {Keyboard::PAD_PERIOD, XK_KP_Decimal},
    {Keyboard::PAD_ENTER, XK_KP_Enter}, {Keyboard::PAD_PLUS, XK_KP_Add},
    {Keyboard::PAD_MINUS, XK_KP_Subtract}, {Keyboard::PAD_MULTIPLY, XK_KP_Multiply},
    {Keyboard::PAD_DIVIDE, XK_KP_Divide}, {Keyboard::PAD_EQUAL, XK_KP_Equal},
    {Keyboard::PAD_CLEAR, NoSymbol}, {Keyboard::BACKSPACE, XK_BackSpace},
    {Keyboard::F1, XK_F1}, {Keyboard::F2, XK_F2}, {Keyboard::F3, XK_F3}, {Keyboard::F4, XK_F4},
    {Keyboard::F5, XK_F5}, {Keyboard::F6, XK_F6}, {Keyboard::F7, XK_F7}, {Keyboard::F8, XK_F8},
    {Keyboard::F9, XK_F9}, {Keyboard::F10, XK_F10}, {Keyboard::F11, XK_F11}, {Keyboard::F12, XK_F12},
    {Keyboard::TAB, XK_Tab}, {Keyboard::DELETE, XK_Delete}, {Keyboard::HOME, XK_Home},
    {Keyboard::END, XK_End}, {Keyboard::PAGE_UP, XK_Prior}, {Keyboard::PAGE_DOWN, XK_Next},
    // On this layout the first three share their keys with CARET, COLON and RIGHT_BRACKET.
    {Keyboard::EQUAL, XK_equal}, {Keyboard::QUOTE, XK_apostrophe}, {Keyboard::BACKSLASH, XK_backslash},
    {Keyboard::GRAVE, XK_grave},
};

TEST_F(KeyboardTest, EachCodeAnswersForItsOwnKeyOnly) {
  ASSERT_EQ(std::size(usBindings), static_cast<size_t>(Keyboard::kKeyCount));
  for (int code = 0; code < Keyboard::kKeyCount; ++code) ASSERT_EQ(usBindings[code].code, code);
  for (const Binding& b : usBindings) {
    // PAD_EQUAL is settle()'s marker: every other case shows it binds its key.
    if (b.keysym == NoSymbol || b.code == Keyboard::PAD_EQUAL) continue;
    unsigned k = keycodeOf(b.keysym);
    ASSERT_NE(k, 0u) << "code " << b.code;
    Input::refresh();
    tap(k);
    settle();
    for (int code = 0; code < Keyboard::kKeyCount; ++code) {
      if (code == Keyboard::PAD_EQUAL) continue;
      // Codes that name the same key each keep a latch of their own: every one answers.
      const bool expected = usBindings[code].keysym == b.keysym;
      EXPECT_EQ(Input::get(static_cast<Keyboard::KeyCode>(code), Keyboard::PUSHED), expected)
          << "pressing the key of code " << b.code << ", asking code " << code;
    }
  }
}

TEST_F(KeyboardTest, RightShiftAndRightControlAreNotShiftAndControl) {
  for (unsigned long sym : {XK_Shift_R, XK_Control_R}) {
    unsigned k = keycodeOf(sym);
    ASSERT_NE(k, 0u);
    key(k, true);
    settle();
    EXPECT_FALSE(Input::get(Keyboard::SHIFT, Keyboard::PRESSED)) << sym;
    EXPECT_FALSE(Input::get(Keyboard::CONTROL, Keyboard::PRESSED)) << sym;
    key(k, false);
  }
  unsigned left = keycodeOf(XK_Shift_L);
  key(left, true);
  settle();
  EXPECT_TRUE(Input::get(Keyboard::SHIFT, Keyboard::PRESSED));
  key(left, false);
}

TEST_F(KeyboardTest, KeyHeldBeforeTheListenerStartsIsSeenAtOnce) {
  unsigned g = keycodeOf(XK_g);
  key(g, true);
  settle();
  Input::stopListener();
  EXPECT_FALSE(Input::get(Keyboard::G, Keyboard::PRESSED));  // no listener: all clear
  Input::startListener();
  EXPECT_TRUE(Input::get(Keyboard::G, Keyboard::PRESSED));
  key(g, false);
  ASSERT_TRUE(waitFor([] { return Input::get(Keyboard::G, Keyboard::RELEASED); }));
}

}  // namespace
