/*
 * These tests check an adaptive procedure that holds a probability for each parameter vector,
 * picks the stimulus with the lowest expected entropy and reweights the probabilities by each
 * answer. Small domains are worked out by hand and compared to 1e-12, the ready-made Weibull is
 * compared with a formula restated in the test, and a simulated observer checks that estimates
 * land near known values. The flow is the same throughout: next gives a stimulus index, update
 * takes that index and an outcome, and the posterior, mean and mode are read afterwards. The last
 * test covers refused input and checks that a refused update changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/mt19937_generator.h"
#include "experiment/quest_plus.h"

using namespace Oculomata;

namespace {
// The entropy in bits of a two-valued distribution.
double h2(double p) { return -(p * std::log2(p) + (1 - p) * std::log2(1 - p)); }

// Two thresholds, three stimuli: stimulus 0 tells nothing, 1 and 2 tell them apart alike.
QuestPlus smallDomain() {
  // Returns the probability of an outcome given stimulus x and parameters p. At stimuli 1 and 2 a
  // correct answer has probability 0.9 under threshold 0 and 0.1 under threshold 1, while at
  // stimulus 0 it is 0.5 under both.
  auto f = [](int outcome, const std::vector<double>& x, const std::vector<double>& p) {
    double correct = 0.5;
    if (x[0] > 0) correct = p[0] == 0 ? 0.9 : 0.1;
    return outcome == 1 ? correct : 1 - correct;
  };
  // No prior is passed, so both thresholds start at 0.5.
  return QuestPlus({{0}, {1}, {2}}, {{0}, {1}}, 2, f);
}

// n one-dimensional points.
std::vector<std::vector<double>> domain(size_t n) { return std::vector<std::vector<double>>(n, {0.0}); }
}  // namespace

// Worked by hand: uniform prior; at stimulus 1 each answer has probability 0.5 and leaves
// (0.9, 0.1) or (0.1, 0.9).
TEST(QuestPlus, SmallDomainWorkedByHand) {
  QuestPlus q = smallDomain();
  // Stimulus 0 leaves (0.5, 0.5) whatever the answer, so the full bit of uncertainty remains.
  // Stimuli 1 and 2 bring it down to h2(0.9), about 0.47 bits.
  EXPECT_NEAR(q.expectedEntropy(0), 1.0, 1e-12);
  EXPECT_NEAR(q.expectedEntropy(1), h2(0.9), 1e-12);
  EXPECT_NEAR(q.expectedEntropy(2), h2(0.9), 1e-12);
  EXPECT_EQ(q.next(), 1u);  // the tie between 1 and 2 goes to the lower index
  EXPECT_EQ(q.stimulus(1), std::vector<double>{1});

  q.update(1, 1);
  ASSERT_EQ(q.posterior().size(), 2u);
  EXPECT_NEAR(q.posterior()[0], 0.9, 1e-12);
  EXPECT_NEAR(q.posterior()[1], 0.1, 1e-12);
  EXPECT_EQ(q.mode(), std::vector<double>{0});
  // The mean weights each parameter value by its probability: 0 · 0.9 + 1 · 0.1 = 0.1.
  EXPECT_NEAR(q.mean()[0], 0.1, 1e-12);
  // Now a correct answer at 1 (probability 0.82) leaves (81/82, 1/82), a wrong one (0.5, 0.5).
  EXPECT_NEAR(q.expectedEntropy(0), h2(0.9), 1e-12);
  // A correct answer has probability 0.9 · 0.9 + 0.1 · 0.1 = 0.82. A wrong one leaves 0.9 · 0.1 =
  // 0.09 for both thresholds, an even split with one full bit, and has probability 0.18.
  EXPECT_NEAR(q.expectedEntropy(1), 0.82 * h2(0.81 / 0.82) + 0.18 * 1.0, 1e-12);
  EXPECT_EQ(q.next(), 1u);

  q.update(2, 0);
  q.update(2, 0);  // two wrong answers: (0.9·0.01, 0.1·0.81) ∝ (1/10, 9/10)
  EXPECT_NEAR(q.posterior()[1], 0.9, 1e-12);
  EXPECT_EQ(q.mode(), std::vector<double>{1});
  q.update(0, 1);  // uninformative
  EXPECT_NEAR(q.posterior()[1], 0.9, 1e-12);
}

// A prior given, three outcomes, and the first of equal maxima as the mode.
TEST(QuestPlus, PriorOutcomesAndMode) {
  // The first parameter picks the row of the table and the outcome picks the column, and each row
  // sums to 1. The second parameter has no effect on the likelihood: it is there to show that mean
  // and mode return whole vectors.
  auto f = [](int outcome, const std::vector<double>& x, const std::vector<double>& p) {
    const double spread[3][3] = {{0.6, 0.3, 0.1}, {0.1, 0.8, 0.1}, {0.1, 0.3, 0.6}};
    return x[0] == 0 ? 1.0 / 3 : spread[static_cast<int>(p[0])][outcome];
  };
  // The prior need not sum to 1. Here {1, 1, 2} is divided by 4 and becomes (0.25, 0.25, 0.5),
  // which the next check relies on.
  QuestPlus q({{0}, {1}}, {{0, 10}, {1, 20}, {2, 30}}, 3, f, {1, 1, 2});
  EXPECT_NEAR(q.posterior()[2], 0.5, 1e-12);
  EXPECT_EQ(q.mode(), (std::vector<double>{2, 30}));
  q.update(1, 0);  // ∝ (0.25·0.6, 0.25·0.1, 0.5·0.1) = (0.15, 0.025, 0.05)
  EXPECT_NEAR(q.posterior()[0], 0.15 / 0.225, 1e-12);
  EXPECT_EQ(q.mode(), (std::vector<double>{0, 10}));
  // The mean is taken separately for each coordinate with the same weights: 0.125 / 0.225 is about
  // 0.56, and 3.5 / 0.225 is about 15.6.
  const std::vector<double> m = q.mean();
  EXPECT_NEAR(m[0], (0.025 + 2 * 0.05) / 0.225, 1e-12);
  EXPECT_NEAR(m[1], (10 * 0.15 + 20 * 0.025 + 30 * 0.05) / 0.225, 1e-12);
  // Stimulus 0 gives each outcome 1/3 under all three parameter vectors and so teaches nothing,
  // which leaves stimulus 1 as the choice.
  EXPECT_EQ(q.next(), 1u);
  // A single outcome with probability 1 is a legal likelihood. The two parameters stay equal, and
  // the mode is the first of them.
  QuestPlus flat({{0}}, {{5}, {6}}, 1, [](int, const std::vector<double>&, const std::vector<double>&) { return 1.0; });
  EXPECT_EQ(flat.mode(), std::vector<double>{5});
}

// The ready-made Weibull lists its parameters threshold slowest, lapse fastest.
TEST(QuestPlus, WeibullParameterOrderAndLikelihood) {
  // Two thresholds, two slopes, one guess rate and three lapse rates make 2 · 2 · 1 · 3 = 12
  // vectors. The slope changes after 3 entries and the threshold after 6, so the checks look at
  // indices 3 and 6.
  QuestPlus q = QuestPlus::weibull({-10, 0}, {-20, -5}, {2, 3.5}, {0.5}, {0, 0.02, 0.04});
  ASSERT_EQ(q.parameters().size(), 12u);
  EXPECT_EQ(q.parameters()[0], (std::vector<double>{-20, 2, 0.5, 0}));
  EXPECT_EQ(q.parameters()[1], (std::vector<double>{-20, 2, 0.5, 0.02}));
  EXPECT_EQ(q.parameters()[3], (std::vector<double>{-20, 3.5, 0.5, 0}));
  EXPECT_EQ(q.parameters()[6], (std::vector<double>{-5, 2, 0.5, 0}));
  EXPECT_EQ(q.outcomes(), 2);
  EXPECT_EQ(q.stimulusCount(), 2u);
  EXPECT_EQ(q.stimulus(1), std::vector<double>{0});
  // A correct answer at -10 dB multiplies the uniform posterior by p(correct).
  q.update(0, 1);
  // The expected probability is written out again here, so the check does not lean on the class's
  // own formula. At x = t the power is 1, so with guess 0.5 and no lapses the result is 0.5 + 0.5
  // · (1 - 1/e), about 0.816.
  auto pc = [](double x, double t, double b, double g, double l) {
    return g + (1 - l - g) * (1 - std::exp(-std::pow(10.0, b * (x - t) / 20)));
  };
  // The uniform prior cancels, so the posterior is each probability divided by their sum.
  double sum = 0;
  for (const auto& p : q.parameters()) sum += pc(-10, p[0], p[1], p[2], p[3]);
  for (size_t k = 0; k < 12; k++) {
    const auto& p = q.parameters()[k];
    EXPECT_NEAR(q.posterior()[k], pc(-10, p[0], p[1], p[2], p[3]) / sum, 1e-12) << k;
  }
}

// A simulated observer with known parameters: over seeded runs of 64 trials the
// threshold estimate falls near the truth.
TEST(QuestPlus, SimulatedObserverConverges) {
  std::vector<double> contrasts, thresholds;
  for (int x = -40; x <= 0; x++) contrasts.push_back(x);
  for (int t = -40; t <= 0; t += 2) thresholds.push_back(t);
  // Built once and copied for each run, so that each run begins with the same uniform prior over
  // 21 · 3 · 2 = 126 parameter vectors.
  const QuestPlus start = QuestPlus::weibull(contrasts, thresholds, {2, 3.5, 5}, {0.5}, {0, 0.02});
  // The true values all lie on the grid given above, so the procedure is able to represent the
  // observer exactly.
  const double trueThreshold = -18, trueSlope = 3.5, guess = 0.5, lapse = 0.02;
  double sumError = 0;
  const int runs = 12;
  for (int run = 0; run < runs; run++) {
    QuestPlus q = start;
    // Fixed seeds, 1000 to 1011, give the same answers each time the test is run, so the
    // tolerances below cannot fail by chance on one run and pass on the next.
    MT19937::Generator observer(static_cast<uint32_t>(1000 + run));
    for (int trial = 0; trial < 64; trial++) {
      const size_t s = q.next();
      const double x = q.stimulus(s)[0];
      const double p =
          guess + (1 - lapse - guess) * (1 - std::exp(-std::pow(10.0, trueSlope * (x - trueThreshold) / 20)));
      // The generator yields a whole number from 0 to 2^32 - 1, so it falls below p · 2^32 with
      // probability p.
      const bool correct = observer.genrand_int32() < p * 4294967296.0;
      q.update(s, correct ? 1 : 0);
    }
    const double estimate = q.mean()[0];
    EXPECT_NEAR(estimate, trueThreshold, 4.0) << "run " << run;
    sumError += estimate - trueThreshold;
  }
  // Signed errors are averaged, so scatter in both directions cancels and a steady bias remains.
  // That allows a tighter limit than the 4 dB for a single run.
  EXPECT_NEAR(sumError / runs, 0, 1.5);
}

TEST(QuestPlus, RefusedDomainsLikelihoodsPriorsAndOutcomes) {
  // Sums to 1 only for two outcomes. With 1024 outcomes it would sum to 512, so the cases with too
  // many cells also show that the size is checked before the likelihood is.
  auto half = [](int, const std::vector<double>&, const std::vector<double>&) { return 0.5; };
  // Both this and the next one sum to exactly 1, so only the range check can refuse them.
  auto over = [](int o, const std::vector<double>&, const std::vector<double>&) { return o == 0 ? 1.5 : -0.5; };
  auto under = [](int o, const std::vector<double>&, const std::vector<double>&) { return o == 0 ? -0.25 : 1.25; };
  // Only the second parameter vector, index 1 with value 2, falls short: 0.4 + 0.4 = 0.8. The
  // message must name that vector and not the first.
  auto short_ = [](int o, const std::vector<double>&, const std::vector<double>& p) {
    return p[0] == 2 ? 0.4 : 0.5;
  };
  auto near = [](int o, const std::vector<double>&, const std::vector<double>&) { return o ? 0.5 + 1e-10 : 0.5; };
  // NaN fails every ordered comparison, so a check that only asked whether a value is below 0 or
  // above 1 would let it through.
  auto nan_ = [](int, const std::vector<double>&, const std::vector<double>&) { return double(NAN); };
  struct Case {
    std::function<QuestPlus()> make;
    const char* named;
  } cases[] = {
      {[&] { return QuestPlus({}, {{0}}, 2, half); }, "stimulus domain is empty"},
      {[&] { return QuestPlus({{0}}, {}, 2, half); }, "parameter domain is empty"},
      {[&] { return QuestPlus({{0}}, {{0}}, 0, half); }, "outcomes is 0"},
      {[&] { return QuestPlus({{0}}, {{0}}, 2, nullptr); }, "No likelihood"},
      {[&] { return QuestPlus({{0}}, {{0}}, 2, over); }, "is 1.5, outside [0, 1]"},
      {[&] { return QuestPlus({{0}}, {{0}}, 2, under); }, "is -0.25, outside [0, 1]"},
      {[&] { return QuestPlus({{0}}, {{0}}, 2, nan_); }, "is nan, outside [0, 1]"},
      {[&] { return QuestPlus({{0}, {7}}, {{1}, {2}}, 2, short_); }, "parameters 1 (2) sum to 0.8"},
      {[&] { return QuestPlus({{0}}, {{1}, {2}}, 2, half, {1, 2, 3}); }, "3 entries for 2 parameter"},
      {[&] { return QuestPlus({{0}}, {{1}, {2}}, 2, half, {0, 0}); }, "prior sums to 0"},
      {[&] { return QuestPlus({{0}}, {{1}, {2}}, 2, half, {1, -1}); }, "Prior entry 1 is -1"},
      // Tables too large: 2^17 × 2^30 × 2^17 wraps 64 bits around to 0; 2^30 cells fit 64
      // bits but pass the limit, as does one cell over it.
      {[&] { return QuestPlus(domain(1 << 17), domain(1 << 17), 1 << 30, half); },
       "hold 2^64 or more cells (131072 stimuli × 1073741824 outcomes × 131072 parameter vectors)"},
      {[&] { return QuestPlus(domain(1 << 10), domain(1 << 10), 1 << 10, half); },
       "hold 1073741824 cells (1024 stimuli × 1024 outcomes × 1024 parameter vectors), above the limit of "
       "268435456 (2^28)."},
      {[&] { return QuestPlus({{0}}, {{0}}, (1 << 28) + 1, half); },
       "hold 268435457 cells"},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(QuestPlus));
      EXPECT_EQ(e.title(), "ARGUMENT ERROR");
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
  }
  // Within 1e-9 of 1 is a sum of 1.
  EXPECT_NO_THROW(QuestPlus({{0}}, {{0}}, 2, near));

  QuestPlus q = smallDomain();
  // Kept to compare exactly, without a tolerance, after the refused calls below. With two outcomes
  // and three stimuli, outcomes 0 and 1 and indices 0 to 2 are valid.
  const std::vector<double> before = q.posterior();
  for (int outcome : {-1, 2}) EXPECT_THROW(q.update(1, outcome), Exception);
  EXPECT_THROW(q.update(3, 1), Exception);
  EXPECT_THROW(q.stimulus(3), Exception);
  EXPECT_THROW(q.expectedEntropy(3), Exception);
  // An answer that no parameter vector allows leaves the posterior as it was.
  auto certain = [](int o, const std::vector<double>&, const std::vector<double>&) { return o == 1 ? 1.0 : 0.0; };
  // Outcome 0 has probability 0 under both vectors, so the reweighted posterior would sum to 0 and
  // could not be normalized.
  QuestPlus sure({{0}}, {{0}, {1}}, 2, certain);
  EXPECT_THROW(sure.update(0, 0), Exception);
  EXPECT_NEAR(sure.posterior()[0], 0.5, 1e-15);
  EXPECT_EQ(q.posterior(), before);
}
