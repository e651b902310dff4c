// Frames allocate nothing: a counting global operator new (this program only) watches the
// main thread over many frames of each demonstration with the console drawn, and of a
// canvas drawing text, numbers, the frame-rate readout and the pointer.
#include <gtest/gtest.h>

#include "app/amb_demo.h"
#include "app/mix_demo.h"
#include "app/seg_demo.h"
#include "canvas/canvas.h"
#include "console/console.h"
#include "console/independent.h"
#include "core/range.h"
#include "input/input.h"
#include "input/mouse.h"
#include "canvas/pixels.h"
#include "screen_grab.h"
#include "support/counting_new.h"
#include "support/virtual_x.h"

using CountingNew::allocations;
using CountingNew::counting;

using namespace Oculomata;

namespace {

const int kWarmUp = 10;   // frames before counting starts (first-use set-up may allocate)
const int kCounted = 60;  // frames counted

int flips = 0;
long counted = -1;

// Asked by the console once per key at every flip, the right arrow first.
bool countFrames(Keyboard::KeyCode code, Keyboard::KeyState state) {
  if (code == Keyboard::RIGHT) {
    ++flips;
    if (flips == kWarmUp) {
      allocations = 0;
      counting = true;
    } else if (flips == kWarmUp + kCounted) {
      counting = false;
      counted = allocations;
      VantorelTest::tapKey("Escape");
    }
  }
  return Input::get(code, state);
}

class FrameAllocationTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    CanvasTest::holdDriver();  // the leak check at exit must still see the driver's blocks
    flips = 0;
    counted = -1;
    VariableMonitor_Console::initialize();
    VariableMonitor_Console::setKeySource(countFrames);
    VariableMonitor_Console::switchdrawing(true);
    Input::initialize();
    Input::startListener();
  }
  void TearDown() override {
    counting = false;
    Input::stopListener();
    VariableMonitor_Console::switchdrawing(false);
    VariableMonitor_Console::setKeySource(nullptr);
    VariableMonitor_Console::initialize();
  }
  OculomataTest::VirtualX x_;
};

}  // namespace

TEST_F(FrameAllocationTest, DemonstrationLoopsWithTheConsoleAllocateNothing) {
  struct Case {
    const char* name;
    void (*run)();
  } cases[] = {{"AmbDemo", AmbDemo}, {"SegDemo", SegDemo}, {"MixDemo", MixDemo}};
  // The counter itself: it sees an allocation made on this thread.
  allocations = 0;
  counting = true;
  int* volatile probe = new int(1);
  counting = false;
  delete probe;
  ASSERT_EQ(allocations, 1) << "the counting operator new is not in use";
  for (const Case& c : cases) {
    flips = 0;
    counted = -1;
    c.run();
    ASSERT_GE(flips, kWarmUp + kCounted) << c.name;
    EXPECT_EQ(counted, 0) << c.name << ": allocations over " << kCounted << " frames";
  }
}

TEST_F(FrameAllocationTest, TextNumbersReadoutAndPointerAllocateNothing) {
  int count = 7;
  double level = 0.25;
  Range r;
  Independent << count | "Count" | (0.0 <= r <= 100.0) | 10 | 1;
  Independent << level | "Level" | (0.0 <= r <= 1.0) | 0.5 | 0.25;
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.showFPS();
  Mouse::show();
  const std::string label = "a label long enough not to fit in a small string buffer";
  for (int f = 0; f < kWarmUp + kCounted && counted < 0; ++f) {
    canvas.clear(Color::black, Canvas::BACK);
    canvas.msg("text", 10, 400, Color::white);
    canvas.msg(label, 10, 420, Color(1.0, 1.0, 0.0, 0.5));
    canvas.var(f, 300, 400, Color::white, true);
    canvas.var(f * 0.001 - 0.5, 300, 440, Color::green, false);
    canvas.varcheck(1e-5 * f, 300, 480, Color::green, true);
    canvas.var(-123456789L, 300, 520, Color::green, true);
    if (f % 2) canvas.flip(); else canvas.flipAfter(2);
  }
  Mouse::hide();
  EXPECT_EQ(counted, 0) << "allocations over " << kCounted << " frames";
}
