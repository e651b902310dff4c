/*
 * Checks how a trial sequence orders its conditions, using only its size, its condition at each
 * trial and the exceptions it throws. The helper all() copies a sequence into a vector, which the
 * tests then cut into repetitions, count or compare as a whole. Both random orders are examined
 * for structure, for exact repeatability from a seed and for even spread over many seeds. One test
 * also watches the shared MT19937 state, which building a sequence must leave as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/mt19937.h"
#include "experiment/trial_sequence.h"

using namespace Oculomata;

namespace {
std::vector<size_t> all(const TrialSequence& s) {
  std::vector<size_t> out;
  for (size_t t = 0; t < s.size(); t++) out.push_back(s.condition(t));
  return out;
}
// Takes its own copy because it sorts. For n = 3, {2, 0, 1} becomes 0, 1, 2 and passes, while {0,
// 1, 1} fails at index 2. A short list such as {0, 1} survives the loop and is caught by the size
// check.
bool isPermutation(std::vector<size_t> v, size_t n) {
  std::sort(v.begin(), v.end());
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] != i % n) return false;
  return v.size() == n;
}
}  // namespace

TEST(TrialSequence, EachOrderKeepsItsPermutationProperty) {
  const size_t n = 7;
  const int repetitions = 5;
  // The seed has no influence here: the sequential order is just t % n.
  TrialSequence sequential(n, repetitions, TrialSequence::SEQUENTIAL, 3);
  ASSERT_EQ(sequential.size(), n * repetitions);
  for (size_t t = 0; t < sequential.size(); t++) EXPECT_EQ(sequential.condition(t), t % n);

  int fullRandomWithBlocks = 0;
  for (uint32_t seed = 0; seed < 50; seed++) {
    TrialSequence random(n, repetitions, TrialSequence::RANDOM, seed);
    TrialSequence full(n, repetitions, TrialSequence::FULL_RANDOM, seed);
    ASSERT_EQ(random.size(), n * repetitions);
    ASSERT_EQ(full.size(), n * repetitions);
    // Two sequences with the same seed differ in their guarantee: RANDOM shuffles inside each
    // repetition, FULL_RANDOM only promises the total count of each condition.
    const std::vector<size_t> r = all(random), f = all(full);
    bool blocks = true;
    for (int b = 0; b < repetitions; b++) {
      EXPECT_TRUE(isPermutation({r.begin() + b * n, r.begin() + (b + 1) * n}, n)) << "seed " << seed;
      // Stays true only if every repetition of the fully shuffled order happens to be a
      // permutation.
      blocks = blocks && isPermutation({f.begin() + b * n, f.begin() + (b + 1) * n}, n);
    }
    for (size_t c = 0; c < n; c++) EXPECT_EQ(std::count(f.begin(), f.end(), c), repetitions) << "seed " << seed;
    // Adds 1 for true and 0 for false. For 7 conditions and 5 repetitions the chance is about 1 in
    // 9 million per seed.
    fullRandomWithBlocks += blocks;
  }
  // All trials shuffled together: keeping every repetition a permutation happens by chance only.
  EXPECT_LT(fullRandomWithBlocks, 2);
}

// The same seed gives the same order on every platform and build: these orders are fixed.
TEST(TrialSequence, SeedFixesTheOrder) {
  // Fixed orders catch a change in the generator or the shuffle that repeating the run on one
  // machine would miss. In the RANDOM list each group of four holds 0 to 3 once; the FULL_RANDOM
  // list already repeats 2 within its first four.
  const std::vector<size_t> random = all(TrialSequence(4, 3, TrialSequence::RANDOM, 2024));
  const std::vector<size_t> full = all(TrialSequence(4, 3, TrialSequence::FULL_RANDOM, 2024));
  EXPECT_EQ(random, all(TrialSequence(4, 3, TrialSequence::RANDOM, 2024)));
  EXPECT_EQ(full, all(TrialSequence(4, 3, TrialSequence::FULL_RANDOM, 2024)));
  EXPECT_EQ(random, (std::vector<size_t>{1, 3, 2, 0, 1, 2, 3, 0, 0, 1, 3, 2}));
  EXPECT_EQ(full, (std::vector<size_t>{2, 3, 0, 2, 1, 2, 1, 3, 3, 0, 1, 0}));
  EXPECT_NE(random, all(TrialSequence(4, 3, TrialSequence::RANDOM, 2025)));
  EXPECT_NE(full, all(TrialSequence(4, 3, TrialSequence::FULL_RANDOM, 2025)));
}

// The framework's own generator is neither reseeded nor advanced by a sequence.
TEST(TrialSequence, LeavesTheFrameworkGeneratorAlone) {
  MT19937::init_genrand(99);
  const uint32_t first = MT19937::genrand_int32();
  // Seeding again rewinds the generator, so the next draw equals the first one unless building the
  // sequence reseeded it or drew from it.
  MT19937::init_genrand(99);
  TrialSequence(10, 10, TrialSequence::FULL_RANDOM, 5);
  EXPECT_EQ(MT19937::genrand_int32(), first);
}

// Over many seeds, each condition comes first (and last) about equally often.
TEST(TrialSequence, FirstTrialsSpreadEvenlyOverSeeds) {
  const size_t n = 5;
  const int seeds = 5000;
  // SEQUENTIAL is left out, as its first condition is 0 for any seed.
  for (auto order : {TrialSequence::RANDOM, TrialSequence::FULL_RANDOM}) {
    std::vector<int> first(n, 0), last(n, 0);
    for (int seed = 0; seed < seeds; seed++) {
      TrialSequence s(n, 3, order, static_cast<uint32_t>(seed));
      first[s.condition(0)]++;
      last[s.condition(s.size() - 1)]++;
    }
    // Pearson's chi-square with 4 degrees of freedom; 18.5 is its 0.001 point.
    auto chiSquare = [&](const std::vector<int>& counts) {
      // 5000 seeds over 5 conditions give 1000 expected hits each. A count of 1050 would add 50² /
      // 1000 = 2.5 to the sum. The seeds are fixed, so the result doesn't vary between runs.
      const double expected = double(seeds) / n;
      double sum = 0;
      for (int c : counts) sum += (c - expected) * (c - expected) / expected;
      return sum;
    };
    EXPECT_LT(chiSquare(first), 18.5) << "order " << order;
    EXPECT_LT(chiSquare(last), 18.5) << "order " << order;
  }
}

// The last row asks for 2^31 · 2 = 2^32 trials, one more than a 32-bit unsigned number can hold,
// and must be refused rather than wrapped. The other rows cover zero conditions and repetition
// counts below 1.
TEST(TrialSequence, RefusedArguments) {
  struct Case {
    size_t conditions;
    int repetitions;
    const char* named;
  } cases[] = {
      {0, 3, "(0 given)"},
      {4, 0, "(0 given)"},
      {4, -2, "(-2 given)"},
      {size_t(1) << 31, 2, "2147483648 conditions"},
  };
  for (const Case& c : cases) {
    try {
      TrialSequence s(c.conditions, c.repetitions, TrialSequence::RANDOM, 1);
      ADD_FAILURE() << c.named;
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(TrialSequence));
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
  }
  TrialSequence s(3, 2, TrialSequence::SEQUENTIAL, 0);
  // 3 · 2 gives six trials, numbered 0 to 5, so 6 is the first index out of range.
  EXPECT_THROW(s.condition(6), Exception);
  EXPECT_EQ(s.condition(5), 2u);
}
