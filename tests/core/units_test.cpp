/*
 * Checks that an angle converts between degrees, radians and its stored tenths of a degree, and
 * that a length is a plain count of pixels.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/units.h"

using namespace Oculomata;

TEST(Angle, StorageAndConversions) {
  Angle a(90.0);
  EXPECT_DOUBLE_EQ(a.at_degree(), 90);
  EXPECT_DOUBLE_EQ(a.at_radian(), 900 * 3.14159265358979 / 1800);
  EXPECT_DOUBLE_EQ(Angle(1.0, radian).at_degree() * 10, 1800 / 3.14159265358979);
  // Unit 0 takes the number as stored, in tenths of a degree, so 5 reads back as 0.5.
  EXPECT_DOUBLE_EQ(Angle(5.0, 0).at_degree(), 0.5);
  EXPECT_DOUBLE_EQ(Angle(370).clip(), 10);
  // clip() drops whole turns and keeps the sign: -370 leaves -10, not 350.
  EXPECT_DOUBLE_EQ(Angle(-370).clip(), -10);
  EXPECT_DOUBLE_EQ(Angle(360).clip(), 0);
  EXPECT_NEAR((30.0 | degree).sin(), 0.5, 1e-12);
  EXPECT_NEAR((PI / 2 | radian).at_degree(), 90, 1e-9);
  EXPECT_DOUBLE_EQ(Angle().at_degree(), 0);
  EXPECT_DOUBLE_EQ((Angle(30) + Angle(15)).at_degree(), 45);
  EXPECT_DOUBLE_EQ((Angle(30) - Angle(45)).at_degree(), -15);
  Angle b(10);
  b += Angle(5);
  EXPECT_DOUBLE_EQ(double(b), 15);
}

TEST(Length, HoldsPixels) {
  Length l = 12.0 | pixel;
  EXPECT_DOUBLE_EQ(double(l), 12);
  l = 3.5;
  EXPECT_DOUBLE_EQ(double(l), 3.5);
  EXPECT_DOUBLE_EQ(double(Length()), 0);
  EXPECT_DOUBLE_EQ(double(Length(7)), 7);
}
