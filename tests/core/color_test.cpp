/*
 * Checks how colour components are stored: clamped to 0..1 and gamma-corrected when a colour is
 * built, then left alone by arithmetic. The gamma is static state shared by all colours, so tests
 * that change it use a fixture that puts it back to 1. Expected values are compared component by
 * component, alpha included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/color.h"

using namespace Oculomata;

namespace {
// EXPECT_DOUBLE_EQ allows a few units in the last place and fails on NaN, so a NaN left in a
// component is caught.
void expectColor(const Color& c, double r, double g, double b, double a) {
  EXPECT_DOUBLE_EQ(c.r, r);
  EXPECT_DOUBLE_EQ(c.g, g);
  EXPECT_DOUBLE_EQ(c.b, b);
  EXPECT_DOUBLE_EQ(c.a, a);
}

class ColorGamma : public ::testing::Test {
protected:
  void TearDown() override { Color::setGammaValue(1, 1, 1); }
};
}  // namespace

TEST(Color, ConstructorsClampAndUseTheUnitScale) {
  expectColor(Color(), 0, 0, 0, 0);
  expectColor(Color(0.0), 0, 0, 0, 1);
  expectColor(Color::black, 0, 0, 0, 1);
  // Integers are not read on a 0..255 scale: 255 and 128 both clamp to 1, so the second colour is
  // white, not a mid grey.
  EXPECT_EQ(Color(255, 0, 0), Color(1.0, 0.0, 0.0));
  EXPECT_EQ(Color(128, 128, 128), Color::white);
  expectColor(Color(-3), 0, 0, 0, 1);
  expectColor(Color(2.0, -1.0, 0.5, 7.0), 1, 0, 0.5, 1);
  expectColor(Color(0.25f), 0.25, 0.25, 0.25, 1);
  expectColor(Color(1L, 0L, 1L), 1, 0, 1, 1);
  expectColor(Color(1, 1, 1, 0.5), 1, 1, 1, 0.5);  // mixed numbers read on one scale
  expectColor(Color(0, 0, 0, 0), 0, 0, 0, 0);
  Color c;
  c.set(0.2, 0.3, 0.4, Color::UTIL_NO_VALUE());
  expectColor(c, 0.2, 0.3, 0.4, 1);
}

TEST(Color, NamedColours) {
  expectColor(Color::white, 1, 1, 1, 1);
  expectColor(Color::gray, 0.5, 0.5, 0.5, 1);
  expectColor(Color::red, 1, 0, 0, 1);
  expectColor(Color::green, 0, 1, 0, 1);
  expectColor(Color::blue, 0, 0, 1, 1);
  expectColor(Color::cyan, 0, 1, 1, 1);
  expectColor(Color::magenta, 1, 0, 1, 1);
  expectColor(Color::yellow, 1, 1, 0, 1);
}

TEST(Color, ArithmeticIsNeitherClampedNorCorrected) {
  // Alpha is added and subtracted too: 1 + 1 = 2 and 1 - 1 = 0.
  expectColor(Color(0.8) + Color(0.7), 1.5, 1.5, 1.5, 2);
  expectColor(Color(0.2) - Color(0.7), -0.5, -0.5, -0.5, 0);
  Color c(0.5);
  Color d = c.dup();
  d += Color(0.1);
  expectColor(c, 0.5, 0.5, 0.5, 1);
}

TEST_F(ColorGamma, AppliedOnceWhenSet) {
  Color before(0.25);
  Color::setGammaValue(2, 2, 2);
  // 0.25 to the power 1/2 is 0.5. A colour built earlier keeps its stored 0.25, while the named
  // grey follows the new gamma; alpha is never corrected.
  expectColor(Color(0.25), 0.5, 0.5, 0.5, 1);
  EXPECT_NEAR(Color::gray.r, std::sqrt(0.5), 1e-12);
  expectColor(before, 0.25, 0.25, 0.25, 1);
  EXPECT_FALSE(before == Color(0.25));
  expectColor(Color::white, 1, 1, 1, 1);
  expectColor(Color(0.5, 0.5, 0.5, 0.5), std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5), 0.5);
}

// NaN (0/0, the root of a negative number) is stored as 0, like a value below the range.
TEST_F(ColorGamma, NaNBecomesZero) {
  const double nan = std::nan(""), negNan = -std::nan("");
  struct Case {
    const char* label;
    double gamma;
    Color c;
    double r, g, b, a;
  };
  for (const double gamma : {1.0, 2.0}) {
    Color::setGammaValue(gamma, gamma, gamma);
    const double half = std::pow(0.5, 1.0 / gamma);
    // Built inside the loop because the gamma acts when a colour is constructed; half is what 0.5
    // becomes under it.
    const Case cases[] = {
        {"grey", gamma, Color(nan), 0, 0, 0, 1},
        {"negative NaN grey", gamma, Color(negNan), 0, 0, 0, 1},
        {"float grey", gamma, Color(static_cast<float>(nan)), 0, 0, 0, 1},
        {"red and blue", gamma, Color(nan, 0.5, nan), 0, half, 0, 1},
        {"alpha", gamma, Color(0.5, 0.5, 0.5, nan), half, half, half, 0},
        {"all four", gamma, Color(nan, nan, nan, negNan), 0, 0, 0, 0},
        {"infinities", gamma, Color(HUGE_VAL, -HUGE_VAL, 0.5, HUGE_VAL), 1, 0, half, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " at gamma " + std::to_string(c.gamma));
      expectColor(c.c, c.r, c.g, c.b, c.a);
    }
  }
  // Arithmetic clamps its operand the same way.
  Color sum(0.25);
  Color odd;
  // Writing the fields directly bypasses the constructor's check, which is how a NaN gets into the
  // operand.
  odd.r = nan;
  odd.a = nan;
  sum += odd;
  EXPECT_FALSE(std::isnan(sum.r));
  EXPECT_FALSE(std::isnan(sum.a));
}
