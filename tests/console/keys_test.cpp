/*
 * Drives the console's arrow-key handling through a scripted key source instead of a real
 * keyboard. Each test latches some presses, lets the console poll them once, then checks the bound
 * variables, the active index or the recorded questions. The script is shared global state, so
 * SetUp resets it before registering three variables, and TearDown detaches it again.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/independent.h"
#include "core/range.h"

using namespace Oculomata;

namespace {

// A scripted keyboard: latched presses are reported once, Shift is held or not, and every
// question is recorded.
struct Script {
  // A set, so latching the same key twice before a poll still gives one press.
  std::set<Keyboard::KeyCode> latched;
  bool shiftHeld = false;
  std::vector<std::pair<Keyboard::KeyCode, Keyboard::KeyState>> asked;
};
// Global because the key source is a plain function with no object to carry its state.
Script script;

// Shift answers as a held state and can be asked repeatedly; other keys answer only to PUSHED, and
// erase makes that answer true just once per latched press.
bool scriptedKey(Keyboard::KeyCode code, Keyboard::KeyState state) {
  script.asked.emplace_back(code, state);
  if (code == Keyboard::SHIFT && state == Keyboard::PRESSED) return script.shiftHeld;
  if (state != Keyboard::PUSHED) return false;
  return script.latched.erase(code) > 0;
}

class ConsoleKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    script = Script();
    VariableMonitor_Console::initialize();
    VariableMonitor_Console::setKeySource(scriptedKey);
    Range r;
    Independent << count_ | "Count" | (0.0 <= r <= 100.0) | 10 | 1;
    Independent << level_ | "Level" | (0.0 <= r <= 1.0) | 0.5 | 0.25;
    Independent << third_ | "Third" | (-5.0 <= r <= 5.0) | 2 | 1;
  }
  // The holders point at members of this fixture, so the list is emptied before those members go.
  void TearDown() override {
    VariableMonitor_Console::setKeySource(nullptr);
    VariableMonitor_Console::switchdrawing(false);
    VariableMonitor_Console::initialize();
  }
  // Calls handleKeys directly, which works with the console switched off; process() would ask
  // nothing then.
  void press(std::initializer_list<Keyboard::KeyCode> keys) {
    for (Keyboard::KeyCode k : keys) script.latched.insert(k);
    VariableMonitor_Console::handleKeys();
  }

  int count_ = 50;
  double level_ = 0.5;
  int third_ = 0;
};

TEST_F(ConsoleKeysTest, AsksEachArrowOnceInOrderAndShiftOnlyForTheValueKeys) {
  using K = Keyboard;
  // With nothing latched, no value key reports a press, so Shift is not asked at all.
  VariableMonitor_Console::handleKeys();
  const std::vector<std::pair<K::KeyCode, K::KeyState>> quiet = {
      {K::RIGHT, K::PUSHED}, {K::LEFT, K::PUSHED}, {K::UP, K::PUSHED}, {K::DOWN, K::PUSHED}};
  EXPECT_EQ(script.asked, quiet);

  script.asked.clear();
  press({K::RIGHT, K::LEFT});
  const std::vector<std::pair<K::KeyCode, K::KeyState>> withValues = {
      {K::RIGHT, K::PUSHED}, {K::SHIFT, K::PRESSED}, {K::LEFT, K::PUSHED},
      {K::SHIFT, K::PRESSED}, {K::UP, K::PUSHED},    {K::DOWN, K::PUSHED}};
  EXPECT_EQ(script.asked, withValues);
}

TEST_F(ConsoleKeysTest, ArrowsStepTheActiveValueByMinorOrWithShiftMajor) {
  struct Case {
    Keyboard::KeyCode key;
    bool shift;
    int expected;
  };
  // The cases build on one another from 50: +1 gives 51, +10 gives 61, -1 gives 60, -10 gives 50.
  const Case cases[] = {{Keyboard::RIGHT, false, 51}, {Keyboard::RIGHT, true, 61},
                        {Keyboard::LEFT, false, 60},  {Keyboard::LEFT, true, 50}};
  for (const Case& c : cases) {
    script.shiftHeld = c.shift;
    press({c.key});
    EXPECT_EQ(count_, c.expected);
  }
  EXPECT_EQ(level_, 0.5);
  EXPECT_EQ(third_, 0);
}

TEST_F(ConsoleKeysTest, UpAndDownWrapAround) {
  struct Case {
    Keyboard::KeyCode key;
    int expected;
  };
  // Starting at item 0 of three, up wraps to 2 and then 1; down goes to 2, wraps to 0, then 1; up
  // returns to 0.
  const Case cases[] = {{Keyboard::UP, 2},   {Keyboard::UP, 1},   {Keyboard::DOWN, 2},
                        {Keyboard::DOWN, 0}, {Keyboard::DOWN, 1}, {Keyboard::UP, 0}};
  for (const Case& c : cases) {
    press({c.key});
    EXPECT_EQ(VariableMonitor_Console::activeIndex(), c.expected);
  }
}

TEST_F(ConsoleKeysTest, SeveralKeysActInOneCallInTheirOrder) {
  // Right acts on the item active at the start; down then moves on.
  press({Keyboard::DOWN, Keyboard::RIGHT});
  EXPECT_EQ(count_, 51);
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), 1);
  // Up and down together cancel; left acts on item 1 before either.
  press({Keyboard::UP, Keyboard::DOWN, Keyboard::LEFT});
  EXPECT_EQ(level_, 0.25);
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), 1);
}

TEST_F(ConsoleKeysTest, SingleItemListStaysOnItsItem) {
  // Drops the three items from SetUp so that the list holds one; up and down then wrap onto that
  // same item.
  VariableMonitor_Console::initialize();
  int only = 0;
  Range r;
  Independent << only | (0.0 <= r <= 3.0) | 1 | 1;
  press({Keyboard::DOWN});
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), 0);
  press({Keyboard::UP, Keyboard::RIGHT});
  EXPECT_EQ(only, 1);
}

TEST_F(ConsoleKeysTest, ConsoleOffLeavesPressesPending) {
  VariableMonitor_Console::switchdrawing(false);
  // The keys are latched without press(), because that would call handleKeys and bypass the on/off
  // check in process().
  script.latched = {Keyboard::RIGHT, Keyboard::DOWN};
  VariableMonitor_Console::process();
  EXPECT_TRUE(script.asked.empty());
  EXPECT_EQ(script.latched.size(), 2u);
  EXPECT_EQ(count_, 50);
}

TEST_F(ConsoleKeysTest, AfterInitializeTheArrowsActOnNothing) {
  VariableMonitor_Console::initialize();
  script.shiftHeld = true;
  press({Keyboard::RIGHT, Keyboard::LEFT, Keyboard::UP, Keyboard::DOWN});
  EXPECT_TRUE(script.latched.empty());  // asked, and so taken by the console
  EXPECT_EQ(count_, 50);
  EXPECT_EQ(level_, 0.5);
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), -1);
}

TEST_F(ConsoleKeysTest, RefusedStepsLeaveTheValue) {
  press({Keyboard::DOWN, Keyboard::DOWN});  // one press per call: only one move
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), 1);
  // The second move, from item 1 to item 2, needs a poll of its own.
  press({Keyboard::DOWN});
  script.shiftHeld = true;
  for (int k = 0; k < 4; ++k) press({Keyboard::RIGHT});
  EXPECT_EQ(third_, 4);  // 0, 2, 4, then 6 refused
}

}  // namespace
