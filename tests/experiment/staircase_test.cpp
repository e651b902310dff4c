/*
 * These tests check a staircase that raises or lowers an intensity after runs of wrong or correct
 * answers, in linear, log10 or decibel steps. Each case feeds a string of answers, '1' for correct
 * and '0' for wrong, through respond and compares the intensity, the reversals and the end of the
 * run with values worked out by hand. Thresholds, which average the latest reversals, are checked
 * on some of the same runs. The remaining tests cover runs to the limits of a double and settings
 * that the constructor must refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/exception.h"
#include "experiment/staircase.h"

using namespace Oculomata;

namespace {
// Builds settings in one expression so that a case fits in a list. Left at their defaults, the
// last arguments mean no bounds, 8 reversals and no minimum number of trials, which the short
// sequences below do not finish.
Staircase::Settings make(double start, std::vector<double> steps, int up, int down, Staircase::StepType type,
                         bool initial, double minimum = -HUGE_VAL, double maximum = HUGE_VAL, int reversals = 8,
                         int minimumTrials = 0) {
  Staircase::Settings s;
  s.start = start;
  s.steps = steps;
  s.up = up;
  s.down = down;
  s.stepType = type;
  s.initialOneUpOneDown = initial;
  s.minimum = minimum;
  s.maximum = maximum;
  s.reversals = reversals;
  s.minimumTrials = minimumTrials;
  return s;
}
// A log10 step of 0.5 multiplies or divides by 10^0.5, about 3.162.
const double kRoot10 = std::sqrt(10.0);
// A decibel step is divided by 20 to give the exponent, so 6 dB is a factor of 10^0.3, about
// 1.995.
const double k6dB = std::pow(10.0, 0.3);
}  // namespace

// Answer sequences and their intensity traces, worked out by hand: the intensity tested at
// each answer and then the one after the last, the reversal intensities, and the trial after
// which the staircase first reports itself finished (0: never).
TEST(Staircase, TracesWorkedOutByHand) {
  using S = Staircase;
  // In the first case, from 10, two correct answers step down to 8 and two more to 6. The wrong
  // fifth answer reverses at 6 and returns to 8. In the clamped decibel case, 20 dB up from 1
  // would give 10, so it stops at 1.5, and a second wrong answer there adds no reversal.
  struct Case {
    const char* name;
    Staircase::Settings settings;
    const char* answers;
    std::vector<double> trace;
    std::vector<double> reversals;
    int finishedAfter;
  } cases[] = {
      {"1-up/2-down linear, no initial rule, finished at the 4th reversal",
       make(10, {2}, 1, 2, S::LINEAR, false, -HUGE_VAL, HUGE_VAL, 4), "11110110011",
       {10, 10, 8, 8, 6, 8, 8, 6, 8, 10, 10, 8}, {6, 8, 6, 10}, 11},
      {"1-up/3-down linear, initial 1-up/1-down, steps change at reversals",
       make(0, {4, 2, 1}, 1, 3, S::LINEAR, true), "11011101111110",
       {0, -4, -8, -6, -6, -6, -7, -6, -6, -6, -7, -7, -7, -8, -7}, {-8, -6, -7, -6, -8}, 0},
      {"1-up/3-down linear, same answers without the initial rule",
       make(0, {4, 2, 1}, 1, 3, S::LINEAR, false), "11011101111110",
       {0, 0, 0, 4, 4, 4, 2, 3, 3, 3, 2, 2, 2, 1, 2}, {4, 2, 3, 1}, 0},
      {"1-up/2-down log10", make(1, {1, 0.5}, 1, 2, S::LOG10, false), "11011110",
       {1, 1, 0.1, 0.1 * kRoot10, 0.1 * kRoot10, 0.1, 0.1, 0.1 / kRoot10, 0.1},
       {0.1, 0.1 * kRoot10, 0.1 / kRoot10}, 0},
      {"1-up/1-down decibel, clamped at the maximum", make(1, {20, 6}, 1, 1, S::DECIBEL, true, -HUGE_VAL, 1.5),
       "00110", {1, 1.5, 1.5, 1.5 / k6dB, 1.5 / k6dB / k6dB, 1.5 / k6dB}, {1.5, 1.5 / k6dB / k6dB}, 0},
      {"1-up/1-down linear, clamped at both ends; 2 reversals and at least 8 trials",
       make(1, {1}, 1, 1, S::LINEAR, false, 0, 2, 2, 8), "11100011", {1, 0, 0, 0, 1, 2, 2, 1, 0}, {0, 2}, 8},
      {"2-up/1-down: two wrong answers in a row step up", make(5, {1}, 2, 1, S::LINEAR, false), "0010100",
       {5, 5, 6, 5, 5, 4, 4, 5}, {6, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staircase s(c.settings);
    const std::string answers = c.answers;
    // The trace holds the intensity before each answer plus the one after the last. A miscounted
    // case would otherwise read past its end in the loop.
    ASSERT_EQ(c.trace.size(), answers.size() + 1);
    int finishedAfter = 0;
    for (size_t t = 0; t < answers.size(); t++) {
      EXPECT_NEAR(s.intensity(), c.trace[t], 1e-12) << "before answer " << t + 1;
      s.respond(answers[t] == '1');
      // Keeps the first trial at which it reports itself finished. In the case with at least 8
      // trials the second reversal comes at answer 7, yet the end must wait for answer 8.
      if (s.finished() && finishedAfter == 0) finishedAfter = static_cast<int>(t + 1);
    }
    EXPECT_NEAR(s.intensity(), c.trace.back(), 1e-12) << "after the last answer";
    EXPECT_EQ(s.trials(), static_cast<int>(answers.size()));
    // Checked with ASSERT because the next loop indexes both lists.
    ASSERT_EQ(s.reversalIntensities().size(), c.reversals.size());
    for (size_t r = 0; r < c.reversals.size(); r++) EXPECT_NEAR(s.reversalIntensities()[r], c.reversals[r], 1e-12);
    EXPECT_EQ(finishedAfter, c.finishedAfter);
  }
}

TEST(Staircase, ThresholdIsArithmeticOrGeometric) {
  Staircase linear(make(10, {2}, 1, 2, Staircase::LINEAR, false));
  for (char a : std::string("11110110011")) linear.respond(a == '1');  // reversals 6, 8, 6, 10
  // The mean covers the last n reversals, not the first: all four give (6 + 8 + 6 + 10) / 4 = 7.5,
  // and the last two give (6 + 10) / 2 = 8.
  EXPECT_DOUBLE_EQ(linear.threshold(4), 7.5);
  EXPECT_DOUBLE_EQ(linear.threshold(2), 8);
  EXPECT_DOUBLE_EQ(linear.threshold(1), 10);

  Staircase log10(make(1, {1, 0.5}, 1, 2, Staircase::LOG10, false));
  for (char a : std::string("11011110")) log10.respond(a == '1');  // reversals 0.1, 0.1·√10, 0.1/√10
  EXPECT_NEAR(log10.threshold(3), 0.1, 1e-15);
  // Steps that multiply call for a geometric mean: √(0.1·√10 · 0.1/√10) = 0.1. An arithmetic mean
  // of the same two reversals would be about 0.174.
  EXPECT_NEAR(log10.threshold(2), 0.1, 1e-15);
  EXPECT_NEAR(log10.threshold(1), 0.1 / kRoot10, 1e-15);

  Staircase decibel(make(1, {20, 6}, 1, 1, Staircase::DECIBEL, true, -HUGE_VAL, 1.5));
  for (char a : std::string("00110")) decibel.respond(a == '1');  // reversals 1.5, 1.5 / 10^0.6
  // The geometric mean of 1.5 and 1.5 / 10^0.6 divides by half the exponent, which is 1.5 /
  // 10^0.3.
  EXPECT_NEAR(decibel.threshold(2), 1.5 / k6dB, 1e-15);

  // The linear run has four reversals, so 5 asks for more than there are, and 0 and -1 are not
  // usable counts.
  for (int n : {0, -1, 5}) {
    try {
      linear.threshold(n);
      ADD_FAILURE() << n;
    } catch (const Exception& e) {
      EXPECT_NE(e.message().find("threshold(" + std::to_string(n) + ")"), std::string::npos) << e.message();
    }
  }
  // A staircase that has not reversed yet has no threshold, so even a count of 1 is refused.
  EXPECT_THROW(Staircase(make(0, {1}, 1, 1, Staircase::LINEAR, false)).threshold(1), Exception);
}

// Without bounds, a long run of one answer stops at the largest finite double (or its
// negative) and, where steps multiply, at the smallest positive normal one, instead of
// reaching inf or 0 and staying there; the next answer the other way steps back from the
// edge, and the thresholds over the edge stay finite.
TEST(Staircase, UnboundedRunsStopAtTheEdgesOfTheDoubles) {
  using S = Staircase;
  // For a floating type, min() is the smallest positive normal value, not the most negative one.
  // The lower end of a linear run is therefore -big.
  const double big = std::numeric_limits<double>::max(), small = std::numeric_limits<double>::min();
  struct Case {
    const char* name;
    Staircase::Settings settings;
    bool answer;  // given run times in a row, then once the other way, then once again
    int run;
    double edge, back, mean;  // where the run stops, the step back, the threshold of both
  } cases[] = {
      {"log10 up", make(1, {1}, 1, 1, S::LOG10, false), false, 400, big, big * std::pow(10.0, -1.0),
       big / std::sqrt(10.0)},
      {"log10 down", make(1, {1}, 1, 1, S::LOG10, false), true, 400, small, small * 10, small * std::sqrt(10.0)},
      {"decibel up", make(1, {6}, 1, 1, S::DECIBEL, false), false, 2000, big, big * std::pow(10.0, -6.0 / 20),
       big / std::pow(10.0, 3.0 / 20)},
      {"decibel down", make(1, {6}, 1, 1, S::DECIBEL, false), true, 2000, small, small * std::pow(10.0, 6.0 / 20),
       small * std::pow(10.0, 3.0 / 20)},
      {"linear up", make(0, {1e308}, 1, 1, S::LINEAR, false), false, 10, big, big - 1e308, big - 0.5e308},
      {"linear down", make(0, {1e308}, 1, 1, S::LINEAR, false), true, 10, -big, -big + 1e308, -big + 0.5e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Staircase s(c.settings);
    // With one answer up and one down, each answer moves the intensity. Tenfold steps from 1 would
    // overflow after 309 of the 400, and 6 dB steps after about 1030 of the 2000.
    for (int t = 0; t < c.run; t++) s.respond(c.answer);
    EXPECT_EQ(s.intensity(), c.edge);
    s.respond(!c.answer);
    EXPECT_EQ(s.intensity(), c.back);
    s.respond(c.answer);
    // The first opposite answer reverses at the edge, and the answer after it reverses at the
    // value one step back. Both must be recorded exactly as tested.
    EXPECT_EQ(s.reversalIntensities(), (std::vector<double>{c.edge, c.back}));
    EXPECT_EQ(s.threshold(1), c.back);
    // A ratio is compared, because an absolute tolerance would be far too strict near 1e308 and
    // meaningless near 1e-308. In the linear cases, adding the two reversals before halving would
    // overflow: about 1.80e308 + 0.80e308 is beyond the largest double.
    EXPECT_NEAR(s.threshold(2) / c.mean, 1, 1e-12);
  }
  // An edge reversed at alone is its own threshold, exactly.
  Staircase s(make(1, {1}, 1, 1, S::LOG10, false));
  for (int t = 0; t < 400; t++) s.respond(true);
  s.respond(false);
  // Compared exactly: going through a logarithm and back could change the last digits of a single
  // value.
  EXPECT_EQ(s.threshold(1), small);
}

// The message must name the setting and its value. Steps that multiply cannot leave 0 or a
// negative start, so log10 and decibel refuse those, and also 1e-310, which is positive but below
// the smallest normal double. Linear steps accept a start of 0.
TEST(Staircase, RefusedSettings) {
  using S = Staircase;
  struct Case {
    Staircase::Settings settings;
    const char* named;
  } cases[] = {
      {make(0, {}, 1, 3, S::LINEAR, true), "steps are empty"},
      {make(0, {1, 0}, 1, 3, S::LINEAR, true), "Step 1 is 0"},
      {make(0, {-2}, 1, 3, S::LINEAR, true), "Step 0 is -2"},
      {make(0, {1}, 0, 3, S::LINEAR, true), "up is 0"},
      {make(0, {1}, 1, -1, S::LINEAR, true), "down is -1"},
      {make(0, {1}, 1, 3, S::LOG10, true), "start is 0"},
      {make(-3, {1}, 1, 3, S::DECIBEL, true), "start is -3"},
      {make(1e-310, {1}, 1, 3, S::LOG10, true), "start of at least 2.2250738585072014e-308"},
      {make(5, {1}, 1, 3, S::LINEAR, true, 0, 4), "start 5 is outside [0, 4]"},
      {make(1, {1}, 1, 3, S::LINEAR, true, 2, 0), "minimum 2 and maximum 0"},
      {make(NAN, {1}, 1, 3, S::LINEAR, true), "start is nan"},
  };
  for (const Case& c : cases) {
    try {
      // Settings are checked in the constructor, so a bad one is refused before any trial is run.
      Staircase s(c.settings);
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(Staircase));
      EXPECT_EQ(e.title(), "ARGUMENT ERROR");
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
  }
}
