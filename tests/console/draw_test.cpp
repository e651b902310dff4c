#include <gtest/gtest.h>

#include "../demos/screen_grab.h"
#include "canvas/canvas.h"
#include "console/console.h"
#include "console/independent.h"
#include "core/range.h"
#include "canvas/pixels.h"
#include "support/virtual_x.h"

using namespace Oculomata;
using VantorelTest::grabScreen;
using VantorelTest::ScreenShot;

namespace {

bool noKeys(Keyboard::KeyCode, Keyboard::KeyState) { return false; }

// Three registered variables drawn over a frame cleared to `background`.
class ConsoleDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    CanvasTest::holdDriver();
    VariableMonitor_Console::initialize();
    VariableMonitor_Console::setKeySource(noKeys);
    Range r;
    Independent << a_ | "Count" | (0.0 <= r <= 1000.0) | 10 | 1;
    Independent << b_ | "Level" | (0.0 <= r <= 1.0) | 0.5 | 0.25;
    Independent << c_ | "Mode" | (-9.0 <= r <= 9.0) | 1 | 1;
  }
  void TearDown() override {
    VariableMonitor_Console::switchdrawing(false);
    VariableMonitor_Console::setKeySource(nullptr);
    VariableMonitor_Console::initialize();
  }
  ScreenShot frame(Canvas& canvas, Color background) {
    canvas.clear(background, Canvas::BACK);
    canvas.flip();
    return grabScreen();
  }

  OculomataTest::VirtualX x_;
  int a_ = 123;
  double b_ = 0.5;
  int c_ = -5;
};

TEST_F(ConsoleDrawTest, BackgroundCoversFiftyPixelsPerItemAtHalfOpacity) {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  VariableMonitor_Console::switchdrawing(true);
  const ScreenShot s = frame(canvas, Color::white);
  ASSERT_TRUE(s.ok());
  // Corners just inside and just outside (0, 0)-(199, 149); no text reaches them.
  struct Probe {
    int x, y;
    bool inside;
  };
  const Probe probes[] = {{0, 0, true},     {199, 0, true},    {0, 149, true},  {199, 149, true},
                          {200, 0, false},  {0, 150, false},   {200, 149, false}, {100, 150, false},
                          {5, 45, true},    {195, 100, true}};
  for (const Probe& p : probes) {
    const int v = s.at(p.x, p.y).r;
    if (p.inside) {
      EXPECT_NEAR(v, 128, 2) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(v, 255) << p.x << "," << p.y;
    }
  }
}

TEST_F(ConsoleDrawTest, ActiveItemIsOpaqueWhiteAndTheOthersHalfBright) {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  VariableMonitor_Console::switchdrawing(true);
  for (int active = 0; active < 3; ++active) {
    const ScreenShot s = frame(canvas, Color::black);
    ASSERT_TRUE(s.ok());
    for (int k = 0; k < 3; ++k) {
      const int top = 50 * k;
      // Labels stand on the line 30 below the item's top, from x 30.
      const int label = s.brightest(30, top + 22, 120, top + 30);
      // Values end in the cell from x 178 to 186, 16 rows above the same line.
      const int value = s.brightest(178, top + 14, 186, top + 30);
      const int expected = k == active ? 255 : 128;
      EXPECT_NEAR(label, expected, 2) << "item " << k << " active " << active;
      EXPECT_NEAR(value, expected, 2) << "item " << k << " active " << active;
      // Nothing above the text of each item, nor right of the value cell.
      EXPECT_EQ(s.brightest(0, top, 199, top + 10), 0) << k;
      EXPECT_EQ(s.brightest(187, top, 199, top + 49), 0) << k;
    }
    EXPECT_EQ(s.brightest(0, 150, 300, 300), 0);
    // Move on to the next item the way the down arrow does.
    VariableMonitor_Console::setKeySource(
        [](Keyboard::KeyCode code, Keyboard::KeyState) { return code == Keyboard::DOWN; });
    VariableMonitor_Console::handleKeys();
    VariableMonitor_Console::setKeySource(noKeys);
  }
}

TEST_F(ConsoleDrawTest, ValuesAreRightAlignedSegmentDigits) {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  VariableMonitor_Console::switchdrawing(true);
  const ScreenShot s = frame(canvas, Color::black);
  ASSERT_TRUE(s.ok());
  // 123 takes three cells ending at 186: 1 at 154, 2 at 166, 3 at 178; nothing left of 154
  // in the value area between the label and the number.
  for (int cell : {154, 166, 178}) {
    EXPECT_GT(s.brightest(cell, 14, cell + 8, 30), 0) << cell;
  }
  EXPECT_EQ(s.brightest(130, 14, 153, 30), 0);
  // -5 on the third item: the minus is the middle segment of the cell at 166, on row 30 + 100 - 8.
  EXPECT_GT(s.brightest(167, 122, 174, 122), 0);
  EXPECT_EQ(s.brightest(167, 114, 174, 114), 0);
}

TEST_F(ConsoleDrawTest, ConsoleOffDrawsNothing) {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  VariableMonitor_Console::switchdrawing(false);
  const ScreenShot s = frame(canvas, Color::white);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.at(10, 10).r, 255);
  EXPECT_EQ(s.at(180, 140).r, 255);
}

}  // namespace
