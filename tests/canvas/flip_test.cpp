// Flipping: argument errors, the opened state and the overlays on the shown frame.
#include <GL/gl.h>

#include <cmath>
#include <utility>
#include <vector>


#include "canvas/display.h"
#include "canvas/flip_hooks.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "platform/canvas_properties.h"

using namespace Oculomata;
using CanvasTest::RGB;

using FlipTest = CanvasFixture;

TEST_F(FlipTest, OpenedCanvasReportsItsModeAndTwoStartUpFrames) {
  EXPECT_EQ(canvas->getWidth(), 1024);
  EXPECT_EQ(canvas->getHeight(), 768);
  EXPECT_EQ(canvas->getColorDepth(), 32);
  EXPECT_DOUBLE_EQ(canvas->getRefreshRate(), 60.0);
  EXPECT_DOUBLE_EQ(canvas->RefreshRate, 60.0);
  EXPECT_DOUBLE_EQ(canvas->getFrameDuration(), 1000.0 / 60.0);
  // The area's edges are inclusive, so right is 1024 - 1 = 1023 and bottom 767. The centre is half
  // the size, 1024 / 2 = 512, not the midpoint 511.5 of the edges.
  EXPECT_EQ(canvas->getArea().left, 0);
  EXPECT_EQ(canvas->getArea().top, 0);
  EXPECT_EQ(canvas->getArea().right, 1023);
  EXPECT_EQ(canvas->getArea().bottom, 767);
  EXPECT_EQ(canvas->getCenter().x, 512);
  EXPECT_EQ(canvas->getCenter().y, 384);
  EXPECT_EQ(static_cast<Point>(canvas->center).x, 512.0);
  EXPECT_EQ(static_cast<Point>(canvas->center).y, 384.0);
  EXPECT_EQ(framesAfterOpening, 2);
  EXPECT_EQ(Display::the_canvas, canvas.get());
  EXPECT_TRUE(canvas->platform()->usesVirtualRetrace());  // Xvfb offers no swap control
}

TEST_F(FlipTest, BadFrameCountsThrowBeforeAnythingHappens) {
  // With the readout on, a rejected flip that got as far as drawing it would leave pixels that
  // aren't black in the back buffer, which the last check of this test would count.
  canvas->showFPS();
  const int frames = canvas->getTotalFrames();
  const double interval = canvas->getLastInterval();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the canvas comes in
    // as the argument.
    void (*call)(Canvas&);
    const char* title;
    const char* message;
  } cases[] = {
      {"flip(-1)", [](Canvas& c) { c.flip(-1); }, "ARGUMENT ERROR", "flip-delay frames must be positive number."},
      {"flipAfter(-2)", [](Canvas& c) { c.flipAfter(-2); }, "ARGUMENT ERROR",
       "flip-delay frames must be positive number."},
      {"flip(1.0)", [](Canvas& c) { c.flip(1.0); }, "Specification Error",
       "Canvas::flip can not accept float point number."},
      {"flip(2.0f)", [](Canvas& c) { c.flip(2.0f); }, "Specification Error",
       "Canvas::flip can not accept float point number."},
      {"displayFrameWithWait(1.5)", [](Canvas& c) { c.displayFrameWithWait(1.5); }, "Specification Error",
       "Canvas::flip can not accept float point number."},
  };
  for (const Case& c : cases) {
    try {
      c.call(*canvas);
      ADD_FAILURE() << c.name << " did not throw";
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(Canvas)) << c.name;
      EXPECT_EQ(e.title(), c.title) << c.name;
      EXPECT_EQ(e.message(), c.message) << c.name;
    }
  }
  canvas->hideFPS();
  EXPECT_EQ(canvas->getTotalFrames(), frames);
  // Exact equality is right here: the interval must be the untouched old value, not one measured
  // again.
  EXPECT_EQ(canvas->getLastInterval(), interval);
  // Nothing was drawn into the back buffer either (no readout).
  EXPECT_EQ(back().countNot(black, 0, 0, 1023, 767), 0);
}

TEST_F(FlipTest, OpeningAnOpenCanvasThrowsAndKeepsItOpen) {
  try {
    canvas->set(800, 600, 32, 60.0, Canvas::FULLSCREEN);
    ADD_FAILURE() << "no throw";
  } catch (Canvas::Error e) {
    EXPECT_EQ(e, Canvas::CANVAS_EXISTS);
  }
  EXPECT_THROW(canvas->set(Canvas::FULLSCREEN), Canvas::Error);
  EXPECT_TRUE(canvas->isCreated());
  EXPECT_EQ(canvas->getWidth(), 1024);
  // Clearing and reading back a pixel shows that the canvas can still be drawn on after both
  // refused calls, not just that it reports itself open.
  canvas->clear(Color::red, Canvas::BACK);
  EXPECT_EQ(back().at(3, 3), (RGB{255, 0, 0}));
}

TEST_F(FlipTest, FlipShowsTheFrameWithTheReadoutOnTop) {
  canvas->showFPS();
  canvas->clear(Color::white, Canvas::BACK);
  canvas->flip(1);
  // The frame is already on the screen, so turning the readout off here doesn't take it out of the
  // pixels read next.
  canvas->hideFPS();
  auto s = CanvasTest::readScreen();
  EXPECT_EQ(s.at(500, 500), white);
  EXPECT_EQ(s.at(923, 40), white);
  // Half of 255 is 127.5, so a half-dark readout over white may round to either side of 128. The
  // white neighbours at x 923 and y 78 bound the box.
  EXPECT_NEAR(s.at(925, 2).r, 128, 1);
  EXPECT_NEAR(s.at(1022, 77).r, 128, 1);
  EXPECT_EQ(s.at(1022, 78), white);
}

namespace {
// What the hooks saw, in order: which hook, and the canvas's last onset at the time.
std::vector<std::pair<char, uint64_t>> hookCalls;
void beforeSwap(Canvas& c) { hookCalls.emplace_back('b', c.lastFlipTime().ticks); }
void afterFlip(Canvas& c) { hookCalls.emplace_back('a', c.lastFlipTime().ticks); }
}  // namespace

// Hooks run before the swap (the last onset still the previous frame's) and after the flip
// is counted (the new onset), for flip and flipAfter alike, and stop when removed.
TEST_F(FlipTest, FlipHooksRunAroundTheSwapWithTheOnsets) {
  // The list outlives a test run, so entries from a repeated run would upset the count below.
  hookCalls.clear();
  FlipHooks::add(FlipHooks::BEFORE_SWAP, beforeSwap);
  FlipHooks::add(FlipHooks::BEFORE_SWAP, beforeSwap);  // once only
  FlipHooks::add(FlipHooks::AFTER_FLIP, afterFlip);
  // Starting with the onset before the first flip makes onsets[i] the previous onset and onsets[i
  // + 1] the new one for flip i.
  std::vector<uint64_t> onsets{canvas->lastFlipTime().ticks};
  std::vector<uint64_t> due;
  for (int i = 0; i < 3; ++i) {
    // The due time has to be read before the flip, which moves the last onset on.
    due.push_back(canvas->nextOnsetDue().ticks);
    // The calls made are flip(1), flipAfter(2) and flip(3).
    if (i == 1) canvas->flipAfter(2); else canvas->flip(i + 1);
    onsets.push_back(canvas->lastFlipTime().ticks);
  }
  FlipHooks::remove(FlipHooks::BEFORE_SWAP, beforeSwap);
  FlipHooks::remove(FlipHooks::AFTER_FLIP, afterFlip);
  canvas->flip();
  // Three flips with two hooks each give 6 calls. A beforeSwap registered twice would give 9, and
  // a hook still registered at the last flip would also add to the count.
  ASSERT_EQ(hookCalls.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(hookCalls[2 * i], std::make_pair('b', onsets[i])) << i;
    EXPECT_EQ(hookCalls[2 * i + 1], std::make_pair('a', onsets[i + 1])) << i;
    // The due time lies one or more periods after the previous onset, and the onset is not
    // far before it (a virtual retrace rounds to its ticks).
    EXPECT_GT(due[i], onsets[i]) << i;
    // The 2 ms are added to the onset rather than taken from the due time, so the unsigned ticks
    // can't wrap below zero.
    EXPECT_GT(onsets[i + 1] + Clock::fromMilliseconds(2).ticks, due[i]) << i;
  }
}

TEST_F(FlipTest, DurationsConvertToTheNearestWholeNumberOfPeriodsAndBack) {
  // 60 Hz: a period of 16.667 ms.
  const std::pair<double, int> frames[] = {{0, 0}, {8.0, 0}, {8.7, 1}, {16.0, 1}, {100, 6}, {1000, 60}, {1e6, 60000}};
  // The turning point is half a period, 8.333 ms: 8.0 ms is 0.48 periods and gives 0, 8.7 ms is
  // 0.52 and gives 1.
  for (const auto& [ms, n] : frames) EXPECT_EQ(canvas->framesFor(ms), n) << ms;
  for (int n = 0; n <= 600; ++n) {
    EXPECT_NEAR(canvas->durationOf(n), n * 1000.0 / 60.0, 1e-9);
    EXPECT_EQ(canvas->framesFor(canvas->durationOf(n)), n);
  }
  // Both returns must deduce the same type, hence the explicit std::string. An exception of
  // another type passes through and fails the test.
  auto title = [](auto f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.title();
    }
    return std::string("no exception");
  };
  // -1e-9 would round to 0 frames, so the sign must be checked before rounding; 1e300 is finite,
  // but its frame count doesn't fit an int.
  for (double ms : {-1.0, -1e-9, std::nan(""), HUGE_VAL, 1e300})
    EXPECT_EQ(title([&] { canvas->framesFor(ms); }), "ARGUMENT ERROR") << ms;
  EXPECT_EQ(title([&] { canvas->durationOf(-1); }), "ARGUMENT ERROR");
  // This canvas was never opened. The arguments below are valid ones, so the error can only come
  // from its state.
  const Canvas closed;
  EXPECT_EQ(title([&] { closed.framesFor(100); }), "API Error");
  EXPECT_EQ(title([&] { closed.durationOf(6); }), "API Error");
}
