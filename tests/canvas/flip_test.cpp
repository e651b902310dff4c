// Flipping: argument errors, counting on the retrace, flipAfter and the overlays.
#include <GL/gl.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "canvas/display.h"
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
  canvas->showFPS();
  const int frames = canvas->getTotalFrames();
  const double interval = canvas->getLastInterval();
  struct Case {
    const char* name;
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
  canvas->clear(Color::red, Canvas::BACK);
  EXPECT_EQ(back().at(3, 3), (RGB{255, 0, 0}));
}

// The counts depend on this process being scheduled within a frame. On a loaded machine
// a run can be preempted for longer than that, so the sequence is tried a few times and
// must come out exactly right once; a counting fault fails every attempt.
TEST_F(FlipTest, FramesAreCountedOnTheRetrace) {
  std::string report;
  auto attempt = [&]() -> bool {
    std::ostringstream log;
    bool ok = true;
    auto check = [&](bool good, const char* what) {
      if (!good) {
        log << what << "; ";
        ok = false;
      }
    };
    canvas->flip(1);  // start on a retrace
    canvas->initFPS();
    for (int i = 0; i < 5; ++i) {
      canvas->flip(1);
      check(canvas->lastFailedFrames() == 0, "flip(1) failed");
      check(static_cast<int>(canvas->getLastInterval()) == 16, "flip(1) interval not 16");
    }
    canvas->flip(3);
    check(canvas->lastFailedFrames() == 0, "flip(3) failed");
    check(canvas->getLastInterval() == 50.0, "flip(3) interval not 50");
    canvas->flip(1);
    check(canvas->lastFailedFrames() == 0, "flip(1) after flip(3) failed");
    canvas->flip(0);  // no wait: compared with -1 periods, always at least one failure
    check(canvas->lastFailedFrames() == 1, "flip(0) not 1");
    check(canvas->getTotalFrames() == 9, "total frames not 9");
    check(canvas->getTotalFailedFrames() == 1, "total failed not 1");
    // Work that overruns the frame: the swap lands a period late, one frame is missed.
    canvas->flip(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    canvas->flip(1);
    check(canvas->lastFailedFrames() == 1, "late flip not 1");
    check(static_cast<int>(canvas->getLastInterval()) == 33, "late interval not 33");
    check(canvas->getTotalFailedFrames() == 2, "total failed not 2");
    check(canvas->getTotalFrames() == 11, "total frames not 11");
    report += log.str() + "\n";
    return ok;
  };
  bool passed = false;
  for (int i = 0; i < 5 && !passed; ++i) passed = attempt();
  EXPECT_TRUE(passed) << report;

  // initFPS restarts the totals only.
  const int last = canvas->lastFailedFrames();
  const double interval = canvas->getLastInterval();
  canvas->initFPS();
  EXPECT_EQ(canvas->getTotalFrames(), 0);
  EXPECT_EQ(canvas->getTotalFailedFrames(), 0);
  EXPECT_EQ(canvas->lastFailedFrames(), last);
  EXPECT_EQ(canvas->getLastInterval(), interval);
}

TEST_F(FlipTest, WatchFPSMeasuresTheNextIntervalFromNow) {
  canvas->flip(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  canvas->watchFPS();
  canvas->flip(1);  // the pause before watchFPS is not counted
  EXPECT_EQ(canvas->lastFailedFrames(), 0);
  EXPECT_LT(canvas->getLastInterval(), 17);
}

TEST_F(FlipTest, FlipAfterHoldsTheFrameAndKeepsItInTheBackBuffer) {
  Rectangle r;
  r.set(40, 50, 59, 69);
  // On time (tried a few times, as scheduling on a loaded machine can delay a swap).
  bool onTime = false;
  for (int i = 0; i < 5 && !onTime; ++i) {
    canvas->flip(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    canvas->watchFPS();
    canvas->initFPS();
    canvas->clear(Color::black, Canvas::BACK);
    canvas->rect(r, Color::green);
    canvas->flipAfter(3);
    EXPECT_EQ(canvas->getTotalFrames(), 3);
    onTime = canvas->lastFailedFrames() == 0 && canvas->getLastInterval() == 50.0;
  }
  EXPECT_TRUE(onTime) << "failed " << canvas->lastFailedFrames() << ", interval " << canvas->getLastInterval();
  GLint b = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &b);
  EXPECT_EQ(b, GL_BACK);
  // The frame went through the aux buffer and came back unchanged.
  auto s = back();
  EXPECT_EQ(s.countNot(black, 0, 0, 1023, 767), 400);
  EXPECT_EQ(s.at(40, 50), (RGB{0, 255, 0}));
  // And it is what the screen shows.
  auto screen = CanvasTest::readScreen();
  EXPECT_EQ(screen.at(59, 69), (RGB{0, 255, 0}));
  EXPECT_EQ(screen.at(60, 69), black);

  canvas->initFPS();
  canvas->flipAfter(1);
  canvas->flipAfter(0);
  EXPECT_EQ(canvas->getTotalFrames(), 1);
}

TEST_F(FlipTest, FlipShowsTheFrameWithTheReadoutOnTop) {
  canvas->showFPS();
  canvas->clear(Color::white, Canvas::BACK);
  canvas->flip(1);
  canvas->hideFPS();
  auto s = CanvasTest::readScreen();
  EXPECT_EQ(s.at(500, 500), white);
  EXPECT_EQ(s.at(923, 40), white);
  EXPECT_NEAR(s.at(925, 2).r, 128, 1);
  EXPECT_NEAR(s.at(1022, 77).r, 128, 1);
  EXPECT_EQ(s.at(1022, 78), white);
}
