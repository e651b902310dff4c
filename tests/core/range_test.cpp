/*
 * Comparison operators around a Range set its bounds instead of testing them, and includes(),
 * int_floor() and int_ceil() read them back. In 1.0 <= r <= 3.0 the left operator runs first and
 * sets the lower side, then its result takes the upper one. Each new statement replaces both
 * bounds, so one r serves several cases.
 */
#include <gtest/gtest.h>

#include "core/range.h"

using namespace Oculomata;

TEST(Range, ChainsAndIncludes) {
  Range r;
  1.0 <= r <= 3.0;
  EXPECT_TRUE(r.includes(1));
  EXPECT_TRUE(r.includes(3));
  EXPECT_FALSE(r.includes(3.0001));
  EXPECT_FALSE(r.includes(0.9999));

  0.0 < r < 5.0;
  EXPECT_FALSE(r.includes(0));
  EXPECT_FALSE(r.includes(5));
  EXPECT_TRUE(r.includes(4.999));
  EXPECT_EQ(r.int_floor(), 1);
  EXPECT_EQ(r.int_ceil(), 4);

  r >= 2.5;
  EXPECT_TRUE(r.includes(1e300));
  EXPECT_FALSE(r.includes(2.4));
  EXPECT_EQ(r.int_floor(), 3);
  EXPECT_EQ(r.int_ceil(10), 10);

  5.0 >= r > 1.0;  // reversed chain: upper first
  EXPECT_FALSE(r.includes(1));
  EXPECT_TRUE(r.includes(5));

  -1 <= r <= 1;  // integer bounds, as the demonstrations write them
  EXPECT_TRUE(r.includes(-1));
  EXPECT_FALSE(r.includes(2));
}

TEST(Range, DefaultIsTheOpenIntervalTwoToThree) {
  Range r;
  EXPECT_TRUE(r.includes(2.5));
  EXPECT_FALSE(r.includes(2));
  EXPECT_FALSE(r.includes(3));
  EXPECT_FALSE(r.includes(0));
}

TEST(Range, OneSidedFormsResetTheOtherSide) {
  Range r;
  (r > 1.0) < 3.0;
  // With r on the left each comparison is one-sided: r > 1.0 clears the upper bound, then < 3.0
  // clears the lower one again.
  EXPECT_TRUE(r.includes(-1e9));
  EXPECT_FALSE(r.includes(3));
  EXPECT_EQ(r.lower.kind, Range::MIN);
}

TEST(Range, KindsAndLimits) {
  Range r;
  Range::MIN <= r <= 3.0;
  EXPECT_TRUE(r.includes(-1e300));
  EXPECT_EQ(r.int_floor(7), 7);

  1.0 <= r <= 3.0;
  // The larger of the argument and the bound wins, so 5 beats the lower bound 1 but 0 does not;
  // int_ceil takes the smaller of the two.
  EXPECT_EQ(r.int_floor(5), 5);
  EXPECT_EQ(r.int_floor(0), 1);
  EXPECT_EQ(r.int_ceil(2), 2);
  EXPECT_EQ(r.int_ceil(7), 3);

  r <= 4.0;
  try {
    (void)static_cast<double>(r.lower);
    FAIL() << "no throw";
  } catch (Range::_MINMAX k) {
    EXPECT_EQ(k, Range::MIN);
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(r.upper), 4.0);

  r >= 1e300;  // no overflow converting huge bounds to int
  EXPECT_EQ(r.int_floor(), 2147483647);
}
