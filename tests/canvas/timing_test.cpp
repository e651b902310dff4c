// Frame timing on the virtual retrace: what flip counts and how long flipAfter holds a
// frame. Runs alone (SERIAL): the counts need the process to be scheduled within a frame.
#include <GL/gl.h>
#include <sched.h>

#include <chrono>
#include <string>
#include <thread>

#include "canvas_fixture.h"

using namespace Oculomata;
using CanvasTest::RGB;

// Real-time scheduling where the process may have it (root in CI), taken before the
// canvas opens so the renderer's threads inherit it: the counts then test the counting,
// not how busy the machine is. Without it the tests run as they are.
class TimingTest : public CanvasFixture {
protected:
  static void SetUpTestSuite() {
    sched_param p{};
    p.sched_priority = 10;
    sched_setscheduler(0, SCHED_FIFO, &p);
    CanvasFixture::SetUpTestSuite();
  }
};

TEST_F(TimingTest, FramesAreCountedOnTheRetrace) {
  canvas->flip(1);  // start on a retrace
  canvas->initFPS();
  for (int i = 0; i < 5; ++i) {
    canvas->flip(1);
    EXPECT_EQ(canvas->lastFailedFrames(), 0) << "flip(1) " << i;
    EXPECT_EQ(static_cast<int>(canvas->getLastInterval()), 16) << "flip(1) " << i;
  }
  canvas->flip(3);
  EXPECT_EQ(canvas->lastFailedFrames(), 0) << "flip(3)";
  EXPECT_EQ(canvas->getLastInterval(), 50.0) << "flip(3)";
  canvas->flip(1);
  EXPECT_EQ(canvas->lastFailedFrames(), 0) << "flip(1) after flip(3)";
  canvas->flip(0);  // nothing held, one period shown: at least one failure
  EXPECT_EQ(canvas->lastFailedFrames(), 1) << "flip(0)";
  EXPECT_EQ(canvas->getTotalFrames(), 9);
  EXPECT_EQ(canvas->getTotalFailedFrames(), 1);
  // Work that overruns the frame: the swap lands a period late, one frame is missed.
  canvas->flip(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  canvas->flip(1);
  EXPECT_EQ(canvas->lastFailedFrames(), 1) << "late flip";
  EXPECT_EQ(static_cast<int>(canvas->getLastInterval()), 33) << "late flip";
  EXPECT_EQ(canvas->getTotalFailedFrames(), 2);
  EXPECT_EQ(canvas->getTotalFrames(), 11);

  // initFPS restarts the totals only.
  const int last = canvas->lastFailedFrames();
  const double interval = canvas->getLastInterval();
  canvas->initFPS();
  EXPECT_EQ(canvas->getTotalFrames(), 0);
  EXPECT_EQ(canvas->getTotalFailedFrames(), 0);
  EXPECT_EQ(canvas->lastFailedFrames(), last);
  EXPECT_EQ(canvas->getLastInterval(), interval);
}

TEST_F(TimingTest, WatchFPSMeasuresTheNextIntervalFromNow) {
  bool fromNow = false;
  for (int i = 0; i < 10 && !fromNow; ++i) {
    canvas->flip(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    canvas->watchFPS();
    canvas->flip(1);  // the pause before watchFPS is not counted
    fromNow = canvas->lastFailedFrames() == 0 && canvas->getLastInterval() < 17;
  }
  EXPECT_TRUE(fromNow) << "failed " << canvas->lastFailedFrames() << ", interval " << canvas->getLastInterval();
}

TEST_F(TimingTest, FlipAfterHoldsTheFrameAndKeepsItInTheBackBuffer) {
  Rectangle r;
  r.set(40, 50, 59, 69);
  // On time (tried a few times, as scheduling on a loaded machine can delay a swap).
  bool onTime = false;
  for (int i = 0; i < 10 && !onTime; ++i) {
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
