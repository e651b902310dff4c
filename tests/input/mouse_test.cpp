// The primary button's states and the pointer position, with XTest input.
#include "input_fixture.h"

#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "platform/input_properties.h"

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::waitFor;

namespace {

class MouseTest : public InputTest {};

TEST_F(MouseTest, ClickLatchesPushedOnceAndReleasedOnce) {
  button(1, true);
  button(1, false);
  settle();
  EXPECT_TRUE(Input::get(Mouse::PRIMARY, Mouse::PUSHED));
  EXPECT_FALSE(Input::get(Mouse::PRIMARY, Mouse::PUSHED));
  EXPECT_TRUE(Mouse::get(Mouse::PRIMARY, Mouse::RELEASED));
  EXPECT_FALSE(Mouse::get(Mouse::PRIMARY, Mouse::RELEASED));
}

TEST_F(MouseTest, HeldButtonIsPressedAgainOnlyAfterTheNextStep) {
  button(1, true);
  ASSERT_TRUE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::PRESSED); }));
  // A read consumes the byte until the next step; steps come every few milliseconds while the
  // button is held, so a second read at once finds it clear (tried a few times, since a busy
  // machine may let a step fall between the two reads).
  bool consumed = false;
  for (int attempt = 0; attempt < 20 && !consumed; ++attempt) {
    ASSERT_TRUE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::PRESSED); }));
    consumed = !Mouse::get(Mouse::PRIMARY, Mouse::PRESSED);
  }
  EXPECT_TRUE(consumed);
  // The listener's pointer timer runs further steps while the button stays down.
  EXPECT_TRUE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::PRESSED); }));
  EXPECT_TRUE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::PREVIOUS); }));
  // Reading PRESSED while held never makes a second press out of the same one.
  EXPECT_TRUE(Mouse::get(Mouse::PRIMARY, Mouse::PUSHED));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(Mouse::get(Mouse::PRIMARY, Mouse::PUSHED));
  button(1, false);
  ASSERT_TRUE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::RELEASED); }));
}

TEST_F(MouseTest, OtherButtonsAnswerFalseInEveryState) {
  for (unsigned b : {2u, 3u}) {
    button(b, true);
    settle();
    button(b, false);
    settle();
  }
  for (Mouse::ButtonCode code : {Mouse::SECONDARY, Mouse::TERTIARY, Mouse::PRIMARY})
    for (int s = 0; s < 4; ++s)
      EXPECT_FALSE(Mouse::get(code, static_cast<Mouse::ButtonState>(s))) << code << " " << s;
  EXPECT_FALSE(Mouse::get(static_cast<Mouse::ButtonCode>(3), Mouse::PRESSED));
  EXPECT_FALSE(Mouse::get(Mouse::PRIMARY, static_cast<Mouse::ButtonState>(7)));
}

TEST_F(MouseTest, RefreshClearsEveryButtonByte) {
  button(1, true);
  button(1, false);
  settle();
  Mouse::refresh();
  for (int s = 0; s < 4; ++s) EXPECT_FALSE(Mouse::get(Mouse::PRIMARY, static_cast<Mouse::ButtonState>(s))) << s;
}

TEST_F(MouseTest, MotionIsCopiedIntoXAndY) {
  moveTo(300, 400);
  ASSERT_TRUE(waitFor([] { return int(Mouse::x) == 300 && int(Mouse::y) == 400; }))
      << int(Mouse::x) << "," << int(Mouse::y);
  Point p = Mouse::position;
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 400);
}

TEST_F(MouseTest, AssignmentsMoveTheSystemPointer) {
  Point set = (Mouse::position = Point(123.9, 45.2));
  EXPECT_EQ(set.x, 123);
  EXPECT_EQ(set.y, 45);
  EXPECT_EQ(int(Mouse::x), 123);
  EXPECT_EQ(int(Mouse::y), 45);
  int px = -1, py = -1;
  EXPECT_TRUE(waitFor([&] { pointer(px, py); return px == 123 && py == 45; })) << px << "," << py;

  EXPECT_EQ(Mouse::x = 10, 10);
  EXPECT_EQ(int(Mouse::x), 10);
  EXPECT_TRUE(waitFor([&] { pointer(px, py); return px == 10 && py == 45; })) << px << "," << py;
  Mouse::y = 700;
  EXPECT_TRUE(waitFor([&] { pointer(px, py); return px == 10 && py == 700; })) << px << "," << py;

  // Warps send no input events: the listener reads the position back by itself.
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 512, 384);
  XSync(display_, False);
  EXPECT_TRUE(waitFor([] { return int(Mouse::x) == 512 && int(Mouse::y) == 384; }));
}

TEST_F(MouseTest, AssignedPositionIsNeverOverwrittenByAnOlderRead) {
  // The pointer moves all the time while the main thread assigns: every assignment must
  // read back at once, and the pointer must end where the last one put it.
  moveTo(5, 5);
  for (int i = 0; i < 200; ++i) {
    moveTo(600 + i, 600);
    Mouse::position = Point(100 + i, 200);
    ASSERT_EQ(int(Mouse::x), 100 + i) << i;
    ASSERT_EQ(int(Mouse::y), 200) << i;
  }
  int px = -1, py = -1;
  EXPECT_TRUE(waitFor([&] { pointer(px, py); return px == 299 && py == 200; })) << px << "," << py;
  EXPECT_TRUE(waitFor([] { return int(Mouse::x) == 299 && int(Mouse::y) == 200; }));
}

TEST(MouseWithoutListener, AssignmentTruncatesTowardZero) {
  Input::stopListener();
  Point p = (Mouse::position = Point(10.9, -3.2));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -3);
  EXPECT_EQ(int(Mouse::x), 10);
  EXPECT_EQ(int(Mouse::y), -3);
  Mouse::x = Mouse::y;
  EXPECT_EQ(int(Mouse::x), -3);
  Mouse::position = Point(-7.9, 8.99);
  EXPECT_EQ(int(Mouse::x), -7);
  EXPECT_EQ(int(Mouse::y), 8);
}

TEST(MouseWithoutListener, InitializeClearsAndHides) {
  Mouse::show();
  EXPECT_TRUE(Mouse::show_local_pointer_);
  Mouse::initialize();
  EXPECT_FALSE(Mouse::show_local_pointer_);
  Mouse::show();
  Mouse::hide();
  EXPECT_FALSE(Mouse::show_local_pointer_);
}

}  // namespace
