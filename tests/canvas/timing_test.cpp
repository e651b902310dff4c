// Frame timing on the virtual retrace: what flip counts and how long flipAfter holds a
// frame. Runs alone (SERIAL): the counts need the process to be scheduled within a frame.
#include <GL/gl.h>
#include <sched.h>

#include <chrono>
#include <cmath>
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

// Each flip counts what its onset shows: the periods by which it came after the onset
// due (the one before plus the periods that frame was to stay), one more for flip(0),
// which asks for none. Whatever the machine's load, count and onsets agree.
TEST_F(TimingTest, FramesAreCountedOnTheRetrace) {
  const double T = canvas->getFrameDuration();
  canvas->flip(1);  // start on a retrace
  canvas->initFPS();
  const struct {
    int n;
    int workMs;  // work before the flip; 20 ms overruns the frame
  } steps[] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {3, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 20}};
  Clock previous = canvas->lastFlipTime();
  int due = 1, failed = 0, frames = 0;
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const int n = steps[i].n;
    std::this_thread::sleep_for(std::chrono::milliseconds(steps[i].workMs));
    canvas->flip(n);
    const double d = (canvas->lastFlipTime() - previous).toMilliseconds();
    const int shown = static_cast<int>(std::lround(d / T));
    const int expected = (shown > due ? shown - due : 0) + (n == 0 ? 1 : 0);
    EXPECT_EQ(canvas->lastFailedFrames(), expected) << "step " << i << ", onset interval " << d;
    EXPECT_NEAR(canvas->getLastInterval(), d, 1e-6) << "step " << i;
    if (n == 0) {
      EXPECT_GE(canvas->lastFailedFrames(), 1) << "flip(0) asks for no period";
    }
    if (steps[i].workMs > T) {
      EXPECT_GE(canvas->lastFailedFrames(), 1) << "overrun not counted";
    }
    failed += canvas->lastFailedFrames();
    frames += n;
    due = n > 1 ? n : 1;
    previous = canvas->lastFlipTime();
  }
  EXPECT_EQ(canvas->getTotalFrames(), frames);
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(canvas->getTotalFailedFrames(), failed);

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
  canvas->flip(1);
  const Clock before = canvas->lastFlipTime();
  canvas->initFPS();
  canvas->clear(Color::black, Canvas::BACK);
  canvas->rect(r, Color::green);
  canvas->flipAfter(3);
  EXPECT_EQ(canvas->getTotalFrames(), 3);
  // Its onset is the first of its swaps, due a period after the flip before.
  const double d = (canvas->lastFlipTime() - before).toMilliseconds();
  const int shown = static_cast<int>(std::lround(d / canvas->getFrameDuration()));
  EXPECT_EQ(canvas->lastFailedFrames(), shown > 1 ? shown - 1 : 0) << "onset interval " << d;
  EXPECT_NEAR(canvas->getLastInterval(), d, 1e-6);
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
