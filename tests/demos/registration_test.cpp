// Each demonstration run in this process on the test's own virtual X server, long enough
// to see what it registered with the console: labels, order, ranges, steps and starting
// values. The escape key ends it after its first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/amb_demo.h"
#include "app/mix_demo.h"
#include "app/seg_demo.h"
#include "console/console.h"
#include "input/input.h"
#include "canvas/pixels.h"
#include "screen_grab.h"
#include "support/virtual_x.h"

using namespace Oculomata;

namespace {

struct Item {
  std::string label;
  bool isInt;
  double value, low, high, major, minor;
};

std::vector<Item> seenItems;
int flips = 0;

template <class T>
bool describe(VariableMonitor_Holder* h, Item& out) {
  auto* typed = dynamic_cast<VariableMonitor_Holder_Instance<T>*>(h);
  if (!typed) return false;
  out.label = typed->label();
  out.isInt = std::is_same_v<T, int>;
  out.value = *static_cast<T*>(typed->ptr());
  const Range& r = typed->range();
  // Both ends must be closed value bounds.
  out.low = r.lower.kind == Range::VALUE && r.lower.closure == Range::CLOSED ? r.lower.value : -1e9;
  out.high = r.upper.kind == Range::VALUE && r.upper.closure == Range::CLOSED ? r.upper.value : 1e9;
  out.major = typed->majorStep();
  out.minor = typed->minorStep();
  return true;
}

// Asked by the console at every flip; the first question of the first flip takes the
// snapshot and presses escape.
bool snapshotThenEscape(Keyboard::KeyCode code, Keyboard::KeyState state) {
  if (code == Keyboard::RIGHT && ++flips == 1) {
    for (VariableMonitor_Holder* h : VariableMonitor_Console::variable_list_) {
      Item item;
      if (!describe<int>(h, item)) describe<double>(h, item);
      seenItems.push_back(item);
    }
    VantorelTest::tapKey("Escape");
  }
  return Input::get(code, state);
}

class RegistrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
    CanvasTest::holdDriver();  // the leak check at exit must still see the driver's blocks
    seenItems.clear();
    flips = 0;
    VariableMonitor_Console::initialize();
    VariableMonitor_Console::setKeySource(snapshotThenEscape);
    VariableMonitor_Console::switchdrawing(true);
    Input::initialize();
    Input::startListener();
  }
  void TearDown() override {
    Input::stopListener();
    VariableMonitor_Console::switchdrawing(false);
    VariableMonitor_Console::setKeySource(nullptr);
  }
  OculomataTest::VirtualX x_;
};

void expectItems(const std::vector<Item>& expected) {
  ASSERT_EQ(seenItems.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    const Item& e = expected[k];
    const Item& s = seenItems[k];
    EXPECT_EQ(s.label, e.label) << k;
    EXPECT_EQ(s.isInt, e.isInt) << e.label;
    EXPECT_EQ(s.value, e.value) << e.label;
    EXPECT_EQ(s.low, e.low) << e.label;
    EXPECT_EQ(s.high, e.high) << e.label;
    EXPECT_EQ(s.major, e.major) << e.label;
    EXPECT_EQ(s.minor, e.minor) << e.label;
  }
}

TEST_F(RegistrationTest, AmbiguousMotion) {
  AmbDemo();
  EXPECT_GE(flips, 1);
  expectItems({{"Path-length Ratio", false, 1.0, 1.0, 6.0, 2.0, 0.5},
               {"Bar Width", true, 6, 3, 10, 1, 1},
               {"SOA", true, 2, 1, 10, 1, 1},
               {"Eccentricity", true, 80, 10, 140, 10, 20},
               {"Motion Direction", true, 1, -1, 1, 1, 2},
               {"Green luminance", false, 1.0, 0.0, 1.0, 0.05, 0.05}});
  // Its variables are gone from the console once it has returned.
  EXPECT_TRUE(VariableMonitor_Console::variable_list_.empty());
  EXPECT_EQ(VariableMonitor_Console::activeHolder(), nullptr);
}

TEST_F(RegistrationTest, Segmentation) {
  SegDemo();
  EXPECT_GE(flips, 1);
  expectItems({{"Stimulus Type", true, 1, 1, 3, 1, 1},
               {"Bar Interval", true, 2, 2, 6, 2, 1},
               {"Bar Width", true, 10, 3, 10, 1, 1},
               {"Eccentricity", true, 40, 20, 140, 10, 20},
               {"Motion Direction", true, 1, -1, 1, 1, 2},
               {"Green Luminance", false, 1.0, 0.0, 1.0, 0.05, 0.05}});
  EXPECT_TRUE(VariableMonitor_Console::variable_list_.empty());
}

TEST_F(RegistrationTest, MixedMotion) {
  MixDemo();
  EXPECT_GE(flips, 1);
  expectItems({{"Stimulus Type", true, 1, 1, 3, 1, 1},
               {"Mode", true, 0, 0, 1, 1, 1},
               {"Duration", true, 500, 200, 3000, 100, 100},
               {"Bar Width", true, 5, 2, 12, 1, 1},
               {"Eccentricity", true, 120, 20, 140, 10, 20},
               {"SOA", true, 1, 1, 8, 1, 1},
               {"Motion Direction", true, 1, -1, 1, 1, 2},
               {"Green luminance", false, 1.0, 0.0, 1.0, 0.05, 0.05}});
  EXPECT_TRUE(VariableMonitor_Console::variable_list_.empty());
}

}  // namespace
