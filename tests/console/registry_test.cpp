/*
 * Checks the list of variables that the console can adjust: how a chain of links builds a holder,
 * how steps are accepted or refused, and how items are found and removed. A chain registers the
 * address of a variable, and its later links set label, range and steps on the holder found by
 * that address. The tests then step the value through the holder and read the variable itself. The
 * list is static and keeps pointers to test locals, so it is emptied before and after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/independent.h"
#include "core/range.h"

using namespace Oculomata;

namespace {

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override { VariableMonitor_Console::initialize(); }
  void TearDown() override { VariableMonitor_Console::initialize(); }

  // The index must be below the list size, as nothing here checks it. The cast gives null when the
  // holder was made for another type, so T must match the registered variable.
  template <class T>
  static VariableMonitor_Holder_Instance<T>* holderAt(int index) {
    auto it = VariableMonitor_Console::variable_list_.begin();
    std::advance(it, index);
    return dynamic_cast<VariableMonitor_Holder_Instance<T>*>(*it);
  }
};

TEST_F(RegistryTest, IntStepsAreRefusedWhenTheyWouldLeaveTheRange) {
  int i = 5;
  Range r;
  Independent << i | "Count" | (0.0 <= r <= 10.0) | 2 | 1;
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  ASSERT_NE(h, nullptr);
  struct Step {
    bool up;
    bool major;
    int expected;
  };
  // Each step starts from the last result: 5 + 2 = 7, + 1 = 8, + 2 = 10, then 12 is refused and 10
  // stays, - 1 = 9, - 2 = 7.
  const Step steps[] = {{true, true, 7},  {true, false, 8}, {true, true, 10},
                        {true, true, 10}, {false, false, 9}, {false, true, 7}};
  for (const Step& s : steps) {
    if (s.up) {
      h->increment(s.major);
    } else {
      h->decrement(s.major);
    }
    EXPECT_EQ(i, s.expected);
  }
}

TEST_F(RegistryTest, DoubleStepIsRefusedAsAWholeNotClamped) {
  double v = 9.5;
  Range r;
  Independent << v | "Level" | (0.0 <= r <= 10.0) | 1.0 | 0.25;
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  // 9.5 + 1.0 = 10.5 lies outside, and the value stays at 9.5 instead of moving to 10. Two minor
  // steps of 0.25 then land on 10.0.
  h->increment(true);
  EXPECT_EQ(v, 9.5);
  h->increment(false);
  h->increment(false);
  EXPECT_EQ(v, 10.0);  // the closed end itself is allowed
}

TEST_F(RegistryTest, OpenEndsRefuseTheLimitItself) {
  int v = 8;
  Range r;
  Independent << v | "Open" | (0.0 < r < 10.0) | 1 | 1;
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  h->increment(false);
  EXPECT_EQ(v, 9);
  // 9 + 1 = 10 is the excluded end, so the value stays at 9.
  h->increment(false);
  EXPECT_EQ(v, 9);
}

TEST_F(RegistryTest, IntStepsTruncateTowardsZero) {
  struct Case {
    double major, minor;
    int expectMajor, expectMinor;
  };
  // The negative steps tell truncation from rounding down: -1.5 becomes -1 and -2.7 becomes -2,
  // where a floor would give -2 and -3.
  const Case cases[] = {{2.9, 0.5, 2, 0}, {0.9, -1.5, 0, -1}, {-2.7, 1.0, -2, 1}};
  for (const Case& c : cases) {
    VariableMonitor_Console::initialize();
    int v = 0;
    Independent << v | c.major | c.minor;
    auto* h = holderAt<int>(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->majorStep(), c.expectMajor) << c.major;
    EXPECT_EQ(h->minorStep(), c.expectMinor) << c.minor;
  }
}

TEST_F(RegistryTest, ZeroMinorStepFromTruncationChangesNothing) {
  int v = 3;
  Range r;
  // For an int the steps become 2 and 0, so the minor step leaves 3 as it is and the major one
  // gives 5.
  Independent << v | "x" | (0.0 <= r <= 10.0) | 2.9 | 0.5;
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  h->increment(false);
  EXPECT_EQ(v, 3);
  h->increment(true);
  EXPECT_EQ(v, 5);
}

TEST_F(RegistryTest, StepsStartAtZeroAndASingleNumberSetsOnlyTheMajorStep) {
  int a = 1;
  double b = 1.0;
  Independent << a | "no numbers";
  Independent << b | "one number" | 0.5;
  auto* ha = holderAt<int>(0);
  auto* hb = holderAt<double>(1);
  EXPECT_EQ(ha->majorStep(), 0);
  EXPECT_EQ(ha->minorStep(), 0);
  EXPECT_EQ(hb->majorStep(), 0.5);
  EXPECT_EQ(hb->minorStep(), 0.0);
}

TEST_F(RegistryTest, ThirdNumberReplacesTheMinorStepAndLinksComeInAnyOrder) {
  double v = 2.5;
  Range r;
  // The first number sets the major step and each later one the minor step, so 0.2 replaces 0.1. A
  // range or label may stand between or after them, and the last label wins.
  Independent << v | 1 | 0.1 | 0.2 | (1.0 <= r <= 4.0) | "first" | std::string("second");
  auto* h = holderAt<double>(0);
  EXPECT_EQ(h->majorStep(), 1.0);
  EXPECT_EQ(h->minorStep(), 0.2);
  EXPECT_EQ(h->label(), "second");
  EXPECT_TRUE(h->range().includes(4.0));
  EXPECT_FALSE(h->range().includes(4.01));
  EXPECT_FALSE(h->range().includes(0.99));
}

TEST_F(RegistryTest, HolderDefaultsAreUntitledAndTheDefaultRange) {
  int v = 0;
  Independent << v;
  auto* h = holderAt<int>(0);
  EXPECT_EQ(h->label(), "Untitled");
  // The default range is not unlimited: 2.0 already lies outside it, so a variable that is to be
  // stepped needs a range of its own.
  EXPECT_TRUE(h->range().includes(2.5));
  EXPECT_FALSE(h->range().includes(2.0));
  EXPECT_EQ(h->ptr(), &v);
}

TEST_F(RegistryTest, TheRangeIsCopiedNotReferenced) {
  int v = 5;
  Range r;
  Independent << v | (0.0 <= r <= 10.0) | 1 | 1;
  (20.0 <= r <= 30.0);  // the shared Range local reused for the next variable
  // 5 + 1 = 6 fits the range as it was when linked; tested against 20 to 30 it would be refused.
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  h->increment(false);
  EXPECT_EQ(v, 6);
}

TEST_F(RegistryTest, SameVariableTwiceGivesTwoHoldersButChainsReachTheFirst) {
  int v = 1;
  Independent << v | "A";
  // Registering adds a second holder for the same address, but the label link looks the address up
  // and stops at the first match. "B" therefore overwrites "A", and the new holder keeps its
  // default label.
  Independent << v | "B";
  ASSERT_EQ(VariableMonitor_Console::variable_list_.size(), 2u);
  EXPECT_EQ(holderAt<int>(0)->label(), "B");
  EXPECT_EQ(holderAt<int>(1)->label(), "Untitled");
}

TEST_F(RegistryTest, NullTargetChainDoesNothingAndReturnsItself) {
  int v = 1;
  Independent << v | "kept";
  Independent_Terminator t(nullptr);
  Range r;
  Independent_Terminator& same = t | "x" | (0.0 <= r <= 1.0) | 3 | 4;
  EXPECT_EQ(&same, &t);
  // The number 3 came through the chain, yet the flag for the major step is still unset: with a
  // null target a link changes not even the terminator's own state.
  EXPECT_FALSE(t.majorSet_);
  EXPECT_EQ(holderAt<int>(0)->label(), "kept");
}

TEST_F(RegistryTest, FindAndTheSilentSetters) {
  int v = 1;
  int stranger = 2;
  Independent << v | "v";
  EXPECT_EQ(*VariableMonitor_Console::find(&v, false), holderAt<int>(0));
  // A failed find reports by throwing a bool, while the setters below return quietly for the same
  // unknown address. Chains on an unregistered variable are therefore harmless to the items in the
  // list.
  EXPECT_THROW(VariableMonitor_Console::find(&stranger, false), bool);
  EXPECT_THROW(VariableMonitor_Console::find(nullptr, false), bool);
  EXPECT_THROW(VariableMonitor_Console::find(nullptr, true), bool);
  Range r;
  EXPECT_NO_THROW(VariableMonitor_Console::setLabel(&stranger, "lost"));
  EXPECT_NO_THROW(VariableMonitor_Console::setRange(&stranger, (0.0 <= r <= 1.0)));
  EXPECT_NO_THROW(VariableMonitor_Console::setMajorStep_double(&stranger, 1));
  EXPECT_NO_THROW(VariableMonitor_Console::setMinorStep_double(nullptr, 1));
  Independent_Terminator(&stranger) | "lost" | 1 | 2;
  EXPECT_EQ(holderAt<int>(0)->label(), "v");
}

TEST_F(RegistryTest, RegistrationKeepsTheFirstItemActive) {
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), -1);
  Independent << a;
  Independent << b;
  Independent << c;
  EXPECT_EQ(VariableMonitor_Console::activeIndex(), 0);
  EXPECT_EQ(VariableMonitor_Console::activeHolder()->ptr(), &a);
}

TEST_F(RegistryTest, GreenLuminanceReachesZeroExactly) {
  double g = 1.0;
  Range r;
  Independent << g | "Green luminance" | (0.0 <= r <= 1.0) | 0.05 | 0.05;
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  // 1.0 / 0.05 = 20 steps reach zero, and the last five of the 25 tries are refused. As 0.05 has
  // no exact binary form, plain repeated subtraction could not be relied on to end at exactly 0.
  int accepted = 0;
  for (int k = 0; k < 25; ++k) {
    const double before = g;
    h->decrement(false);
    if (g != before) accepted++;
  }
  EXPECT_EQ(accepted, 20);
  EXPECT_EQ(g, 0.0);
}

// Double steps land on the decimals the console shows, counted from the initial value, so
// a closed bound on that grid is reached exactly and the step past it is refused.
TEST_F(RegistryTest, DoubleStepsLandOnTheirGrid) {
  // One run of equal steps; a case applies its runs in order to the same variable.
  struct Move {
    bool up, major;
    int times;
  };
  struct Case {
    const char* name;
    double initial;
    bool closed;  // closed range, else open
    double lower, upper, major, minor;
    std::vector<Move> moves;
    double expected;
  };
  // The expected values count accepted steps only. Mixed steps give 0.5 + 3 * 0.05 + 7 * 0.1 -
  // 0.05 = 1.3, and three decimals give 0.123 + 0.3 + 0.007 = 0.43. Of the nine large steps down
  // from 0.7, seven reach 0 and two are refused.
  const Case cases[] = {
      {"twelve small steps from 0.5", 0.5, true, 0, 2, 1, 0.05, {{true, false, 12}}, 1.1},
      {"ten small steps reach the closed top", 0, true, 0, 1, 1, 0.1, {{true, false, 10}}, 1.0},
      {"past the closed top is refused", 0, true, 0, 1, 1, 0.1, {{true, false, 14}}, 1.0},
      {"large steps reach the closed top", 0, true, 0, 1, 0.1, 0.01, {{true, true, 11}}, 1.0},
      {"large steps down reach the closed bottom", 0.7, true, 0, 1, 0.1, 0.01, {{false, true, 9}}, 0.0},
      {"small and large steps mix", 0.5, true, 0, 2, 0.1, 0.05,
       {{true, false, 3}, {true, true, 7}, {false, false, 1}}, 1.3},
      {"an open top refuses its own value", 0, false, -1, 0.3, 1, 0.1, {{true, false, 5}}, 0.2},
      {"an open bottom stops one step above it", 0.3, false, 0, 1, 1, 0.1, {{false, false, 5}}, 0.1},
      {"three decimals from the initial value", 0.123, true, 0, 1, 0.1, 0.001,
       {{true, true, 3}, {true, false, 7}}, 0.43},
      {"negative values", -0.3, true, -1, 1, 0.2, 0.1, {{false, false, 4}, {true, true, 2}}, -0.3},
      {"a step of a seventh reaches the closed top", 0, true, 0, 1, 1.0 / 7, 0.1, {{true, true, 7}}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the active holder would still be the one from the first case, pointing at a
    // variable that has gone out of scope.
    VariableMonitor_Console::initialize();
    double v = c.initial;
    Range r;
    if (c.closed) {
      Independent << v | "V" | (c.lower <= r <= c.upper) | c.major | c.minor;
    } else {
      Independent << v | "V" | (c.lower < r < c.upper) | c.major | c.minor;
    }
    VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
    for (const Move& m : c.moves) {
      for (int k = 0; k < m.times; ++k) {
        if (m.up) {
          h->increment(m.major);
        } else {
          h->decrement(m.major);
        }
      }
    }
    // This compares doubles exactly, so the result must be the very double that the literal gives,
    // without rounding error gathered over the steps.
    EXPECT_EQ(v, c.expected);
  }
}

TEST_F(RegistryTest, IntResultsBeyondTheTypeAreRefused) {
  int v = INT_MAX - 1;
  Range r;
  // The range has no upper end here, so only the limits of int can refuse the steps up. INT_MAX -
  // 1 + 5 does not fit and must not wrap round to a negative value.
  Independent << v | (r >= 0.0) | 5 | 1.0e12;
  VariableMonitor_Holder* h = VariableMonitor_Console::activeHolder();
  h->increment(true);
  EXPECT_EQ(v, INT_MAX - 1);
  h->increment(false);  // the step saturated to INT_MAX: still refused
  EXPECT_EQ(v, INT_MAX - 1);
  h->decrement(false);  // INT_MAX - 1 - INT_MAX = -1 leaves the range
  EXPECT_EQ(v, INT_MAX - 1);
}

TEST_F(RegistryTest, InitializeEmptiesTheListAndLeavesNoActiveItem) {
  int a = 0, b = 0;
  Independent << a;
  VariableMonitor_Console::initialize();
  EXPECT_TRUE(VariableMonitor_Console::variable_list_.empty());
  EXPECT_EQ(VariableMonitor_Console::activeHolder(), nullptr);
  // The list is empty again, so the next variable registered becomes the active one, as the first
  // did.
  Independent << b;
  EXPECT_EQ(VariableMonitor_Console::activeHolder()->ptr(), &b);
}

TEST_F(RegistryTest, RemoveDropsEveryHolderOfAKeyAndMovesTheActiveItem) {
  int a = 0, b = 0, c = 0;
  Independent << a;
  Independent << b;
  Independent << c;
  Independent << b;
  // The list goes from a, b, c, b to b, c, b, and the item after the removed one becomes active.
  // Removing b then takes both of its holders and leaves c.
  VariableMonitor_Console::remove(&a);  // the active one
  ASSERT_EQ(VariableMonitor_Console::variable_list_.size(), 3u);
  EXPECT_EQ(VariableMonitor_Console::activeHolder()->ptr(), &b);
  VariableMonitor_Console::remove(&b);
  ASSERT_EQ(VariableMonitor_Console::variable_list_.size(), 1u);
  EXPECT_EQ(VariableMonitor_Console::activeHolder()->ptr(), &c);
  VariableMonitor_Console::remove(&a);  // unknown now: ignored
  VariableMonitor_Console::remove(&c);
  EXPECT_EQ(VariableMonitor_Console::activeHolder(), nullptr);
}

}  // namespace
