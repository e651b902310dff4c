// oculomata-mouse-trail end to end: clicks leave marks at the clicked positions, C clears
// them, escape ends the program.
#include <algorithm>
#include <vector>

#include "example_support.h"

using namespace ExampleTest;

namespace {

bool isMarkRed(const Rgb& p) { return p.r >= 250 && p.g <= 10 && p.b <= 10; }

// The framework's pointer cross: white across 9 pixels, centred on (x, y).
bool pointerAt(const ScreenShot& s, int x, int y) {
  const Rgb white{255, 255, 255};
  return s.at(x, y) == white && s.at(x - 4, y) == white && s.at(x + 4, y) == white &&
         s.at(x, y - 4) == white && s.at(x, y + 4) == white;
}

struct Blob {
  int count = 0, left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

// The red pixels within `reach` of (x, y).
Blob redAround(const ScreenShot& s, int x, int y, int reach) {
  Blob b;
  for (int yy = std::max(0, y - reach); yy <= std::min(s.height - 1, y + reach); ++yy) {
    for (int xx = std::max(0, x - reach); xx <= std::min(s.width - 1, x + reach); ++xx) {
      if (!isMarkRed(s.at(xx, yy))) continue;
      ++b.count;
      b.left = std::min(b.left, xx);
      b.right = std::max(b.right, xx);
      b.top = std::min(b.top, yy);
      b.bottom = std::max(b.bottom, yy);
    }
  }
  return b;
}

int redOnScreen(const ScreenShot& s) {
  return static_cast<int>(std::count_if(s.pixels.begin(), s.pixels.end(), isMarkRed));
}

// Moves the pointer and waits until the program draws its cross there.
bool pointTo(int x, int y) {
  if (!VantorelTest::movePointer(x, y)) return false;
  return pointerAt(waitForScreen([&](const ScreenShot& s) { return pointerAt(s, x, y); }, 10), x, y);
}

using MouseTrailTest = ExampleProgramTest;

TEST_F(MouseTrailTest, ClicksLeaveMarksWhereTheyHappenAndCClearsThem) {
  ProgramRun run(OCULOMATA_MOUSE_TRAIL);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(pointTo(100, 400)) << "no pointer cross; " << run.output();

  const std::vector<std::pair<int, int>> clicks = {{300, 200}, {700, 500}, {520, 610}, {860, 150}};
  for (const auto& [x, y] : clicks) {
    ASSERT_TRUE(pointTo(x, y));
    ASSERT_TRUE(VantorelTest::clickButton(1));
    // The program marks where the pointer is when it sees the click, at its next frame:
    // stay until the mark shows, then move away so that neither the cross nor the trail's
    // head covers it.
    ASSERT_GT(redAround(waitForScreen([&](const ScreenShot& sh) { return redAround(sh, x, y, 20).count > 0; }, 10),
                        x, y, 20)
                  .count,
              0)
        << "no mark at (" << x << ", " << y << ")";
    ASSERT_TRUE(pointTo(60, 700));
  }
  pause(1.0);  // the trail (30 frames) has moved off the marks
  const ScreenShot s = waitForScreen(
      [&](const ScreenShot& sh) {
        for (const auto& [x, y] : clicks)
          if (redAround(sh, x, y, 20).count == 0) return false;
        return true;
      },
      10);

  int inMarks = 0;
  for (const auto& [x, y] : clicks) {
    const Blob b = redAround(s, x, y, 20);
    inMarks += b.count;
    // A disc of 15 pixels across, centred on the click (the oval takes one row more than
    // its height, so its centre may sit half a pixel low).
    EXPECT_EQ(b.right - b.left + 1, 15) << "mark at (" << x << ", " << y << ")";
    EXPECT_GE(b.bottom - b.top + 1, 15) << "mark at (" << x << ", " << y << ")";
    EXPECT_LE(b.bottom - b.top + 1, 16) << "mark at (" << x << ", " << y << ")";
    EXPECT_EQ(b.left + b.right, 2 * x) << "mark at (" << x << ", " << y << ")";
    EXPECT_NEAR((b.top + b.bottom) / 2.0, y, 1.0) << "mark at (" << x << ", " << y << ")";
    EXPECT_GT(b.count, 150) << "a filled disc at (" << x << ", " << y << ")";
  }
  EXPECT_EQ(redOnScreen(s), inMarks) << "red pixels away from the clicked positions";

  // C clears every mark.
  ASSERT_TRUE(VantorelTest::tapKey("c"));
  const ScreenShot cleared = waitForScreen([](const ScreenShot& sh) { return redOnScreen(sh) == 0; }, 10);
  EXPECT_EQ(redOnScreen(cleared), 0);

  expectEndsOnEscape(run);
}

}  // namespace
