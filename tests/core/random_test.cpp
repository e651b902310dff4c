/*
 * Checks the random-number layer from the raw Mersenne Twister words up to the ranged draws and
 * the permutation, and the floating-point remainder. The free functions share one process-wide
 * state, so a test that expects particular values seeds it first, while Generator objects carry
 * their own. Known output words fix the sequence itself; the ranged results are checked by their
 * limits and by repeating a run from the same seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/exception.h"
#include "core/math_helpers.h"
#include "core/mt19937.h"
#include "core/mt19937_generator.h"
#include "core/random.h"

using namespace Oculomata;

TEST(MT19937, ReferenceSequence) {
  MT19937::init_genrand(5489);
  EXPECT_EQ(MT19937::genrand_int32(), 3499211612u);
  EXPECT_EQ(MT19937::genrand_int32(), 581869302u);
  // The reference code's published output for init_by_array({0x123, 0x234, 0x345, 0x456}).
  const uint32_t keys[] = {0x123, 0x234, 0x345, 0x456};
  MT19937::init_by_array(keys, 4);
  EXPECT_EQ(MT19937::genrand_int32(), 1067595299u);
  EXPECT_EQ(MT19937::genrand_int32(), 955945823u);
}

TEST(Random, RangesAndErrors) {
  randomize(7);
  for (int i = 0; i < 1000; i++) {
    double v = Oculomata::random();
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1);
    double w = Oculomata::random(-2.0, 3.0);
    EXPECT_GE(w, -2);
    EXPECT_LT(w, 3);
    int n = Oculomata::random(6);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 6);
  }
  EXPECT_EQ(Oculomata::random(1), 0);
  EXPECT_EQ(Oculomata::random(0), 0);
  EXPECT_EQ(Oculomata::random(2.5, 2.5), 2.5);
  try {
    Oculomata::random(5.0, 1.0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.to_s(), "Oculomata::Exception [] min exceeds max in random(min, max)");
  }
  // Ordered comparisons with NaN are false, so min > max does not hold here and the call returns
  // NaN instead of throwing.
  EXPECT_TRUE(std::isnan(Oculomata::random(0.0, std::nan(""))));
}

TEST(Random, SeedingRepeats) {
  auto run = [] {
    randomize(42);
    std::vector<double> out;
    for (int i = 0; i < 5; i++) out.push_back(Oculomata::random());
    int perm[10];
    Math::setscramble(perm, 10);
    out.insert(out.end(), perm, perm + 10);
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST(Math, ModKeepsTheSignOfA) {
  EXPECT_DOUBLE_EQ(Math::mod(7.5, 2), 1.5);
  // The quotient is cut towards zero: -7.5 is -3 times 2 with -1.5 left, and 5 is -1 times -3 with
  // 2 left.
  EXPECT_DOUBLE_EQ(Math::mod(-7.5, 2), -1.5);
  EXPECT_DOUBLE_EQ(Math::mod(5, -3), 2);
  // Quotients beyond 32 bits and zero divisors stay defined.
  EXPECT_DOUBLE_EQ(Math::mod(1e300, 3), std::fmod(1e300, 3));
  EXPECT_DOUBLE_EQ(Math::mod(-1e20, 7), std::fmod(-1e20, 7));
  EXPECT_TRUE(std::isnan(Math::mod(1, 0)));
  EXPECT_TRUE(std::isnan(Math::mod(std::numeric_limits<double>::infinity(), 2)));
}

TEST(Math, SetscrambleIsAPermutation) {
  int one[1] = {7};
  Math::setscramble(one, 1);
  EXPECT_EQ(one[0], 0);
  int untouched[1] = {7};
  Math::setscramble(untouched, 0);
  EXPECT_EQ(untouched[0], 7);
  std::vector<int> p(100);
  Math::setscramble(p.data(), 100);
  // A hundred values in 0 to 99 with no repeat must hit each number once. The range is asserted
  // first because v indexes seen.
  std::vector<bool> seen(100, false);
  for (int v : p) {
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 100);
    EXPECT_FALSE(seen[v]);
    seen[v] = true;
  }
}

// A generator of its own gives the reference sequence and leaves the process-wide one alone.
TEST(MT19937Generator, ReferenceSequenceAndOwnState) {
  MT19937::init_genrand(1);
  const uint32_t global = MT19937::genrand_int32();
  // Seeding again with 1 rewinds the shared state, so the last check sees the same first word only
  // if the generators below did not advance it.
  MT19937::init_genrand(1);
  MT19937::Generator unseeded, seeded(5489);
  const uint32_t keys[] = {0x123, 0x234, 0x345, 0x456};
  MT19937::Generator byArray;
  byArray.init_by_array(keys, 4);
  const uint32_t first[] = {3499211612u, 581869302u};
  for (uint32_t expected : first) {
    EXPECT_EQ(unseeded.genrand_int32(), expected);
    EXPECT_EQ(seeded.genrand_int32(), expected);
  }
  EXPECT_EQ(byArray.genrand_int32(), 1067595299u);
  EXPECT_EQ(byArray.genrand_int32(), 955945823u);
  EXPECT_EQ(MT19937::genrand_int32(), global);
}

// below(n) stays under n, reaches every value, and is 0 for a bound of 0 or 1.
TEST(MT19937Generator, BoundedDraws) {
  MT19937::Generator g(7);
  for (uint32_t bound : {1u, 2u, 3u, 7u, 1000u, 0x80000001u}) {
    // Hits are counted for bounds below 1000 only; for 1000 and 0x80000001 the vector is empty and
    // just the limits of the draw are tested.
    std::vector<int> seen(bound < 1000 ? bound : 0, 0);
    for (int i = 0; i < 2000; i++) {
      const uint32_t v = g.below(bound);
      ASSERT_LT(v, bound);
      if (!seen.empty()) seen[v]++;
    }
    for (size_t v = 0; v < seen.size(); v++) EXPECT_GT(seen[v], 0) << bound << " " << v;
  }
  EXPECT_EQ(g.below(0), 0u);
}
