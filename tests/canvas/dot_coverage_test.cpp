// A round dot's mask against its rule, pixel by pixel, without a renderer: the block holds
// every covered pixel, each bit says whether its pixel is covered, and the block's middle
// stays on the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "canvas/dot_coverage.h"

using namespace Oculomata;

namespace {

const int W = 1024, H = 768;

bool covered(double x, double y, double r, int i, int j) { return (i - x) * (i - x) + (j - y) * (j - y) <= r * r; }

// Checks m against the rule over the dot's whole reach; returns the first fault, or "".
std::string fault(double x, double y, double d, const DotMask& m) {
  const double r = d / 2;
  // The reach, cut to a band around the canvas so that far-off dots count in ints.
  auto bound = [](double v, int size) { return int(std::min(std::max(v, -4.0), size + 4.0)); };
  for (int j = bound(std::floor(y - r) - 2, H); j <= bound(std::ceil(y + r) + 2, H); ++j)
    for (int i = bound(std::floor(x - r) - 2, W); i <= bound(std::ceil(x + r) + 2, W); ++i) {
      const bool want = i >= 0 && i < W && j >= 0 && j < H && covered(x, y, r, i, j);
      bool got = false;
      if (m.size > 0 && i >= m.left && i < m.left + m.size && j >= m.top && j < m.top + m.size) {
        const int c = i - m.left, w = m.top + m.size - 1 - j;
        got = (m.bits[w / 4] >> (c + 8 * (w % 4))) & 1u;
      }
      if (got != want) return "pixel (" + std::to_string(i) + ", " + std::to_string(j) + ") " + (want ? "missing" : "extra");
    }
  if (m.size > 0) {
    const double mx = m.left + m.size / 2.0, my = m.top + m.size / 2.0;
    if (!(mx >= 0 && mx <= W && my >= 0 && my <= H)) return "block middle off the canvas";
  }
  return "";
}

}  // namespace

TEST(DotCoverage, MasksHoldExactlyTheRulesPixels) {
  // Centres at grid fractions, where pixels lie exactly on the circle, and at random ones;
  // diameters up to the largest a mask takes.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> unit(0, 1);
  const double fractions[] = {0, 0.25, 0.5, 0.75, 0.1, 0.375, 0.9};
  const double diameters[] = {0.3, 1, 1.5, 2, 2.5, 2.9, 3, 4, 4.49, 4.5, 5, 6, 6.25, 7, 7.5, 7.99};
  for (double d : diameters) {
    for (double fx : fractions)
      for (double fy : fractions) {
        DotMask m;
        ASSERT_TRUE(roundDotMask(300 + fx, 200 + fy, d / 2, W, H, m)) << d;
        EXPECT_EQ(fault(300 + fx, 200 + fy, d, m), "") << "d " << d << " at fraction " << fx << ", " << fy;
      }
    for (int k = 0; k < 2000; ++k) {
      const double x = unit(rng) * W, y = unit(rng) * H;
      DotMask m;
      ASSERT_TRUE(roundDotMask(x, y, d / 2, W, H, m)) << d;
      const std::string f = fault(x, y, d, m);
      ASSERT_EQ(f, "") << "d " << d << " at (" << x << ", " << y << ")";
    }
  }
}

TEST(DotCoverage, DotsOverTheEdgesAndOffTheCanvas) {
  const struct {
    double x, y, d;
    bool any;
  } cases[] = {
      {0, 0, 4, true},         {-0.5, 100, 4, true},    {-1.99, 100, 4, true},  {-2, 100, 4, true},
      {-2.01, 100, 4, false},  {1023.5, 767.5, 7, true}, {1025.9, 5, 7.9, true}, {512, -3.4, 7, true},
      {512, 770.5, 6, false},  {1e12, 1e12, 4, false},  {-1e12, 300, 4, false}, {5.5, 5.5, 0.5, false},
      {5.25, 5.25, 0.75, true}, {1023, 0, 1, true},
  };
  for (const auto& c : cases) {
    DotMask m;
    ASSERT_TRUE(roundDotMask(c.x, c.y, c.d / 2, W, H, m));
    EXPECT_EQ(m.size > 0, c.any) << c.x << ", " << c.y << " d " << c.d;
    EXPECT_EQ(fault(c.x, c.y, c.d, m), "") << c.x << ", " << c.y << " d " << c.d;
  }
  // A canvas narrower than the square block a dot needs cannot take it as a point.
  DotMask m;
  EXPECT_FALSE(roundDotMask(1, 3, 3, 3, 7, m));
  EXPECT_TRUE(roundDotMask(1, 3, 3, 7, 7, m));
  EXPECT_EQ(m.size, 7);
}
