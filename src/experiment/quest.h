#pragma once
// QUEST, the Bayesian adaptive threshold procedure of Watson and Pelli (1983), with the
// recommended next intensity of King-Smith et al. (1994). Intensities are in log units.
#include <limits>
#include <vector>

namespace Oculomata {

class Quest {
public:
  // The threshold guess and its SD (log units), the Weibull's pThreshold, beta, delta and gamma, and the grid.
  struct Settings {
    // The prior's mean; no default: left unset (NaN), the constructor refuses it.
    double guess = std::numeric_limits<double>::quiet_NaN();
    // The prior's SD; no default: left unset (NaN), the constructor refuses it.
    double guessSd = std::numeric_limits<double>::quiet_NaN();
    // pThreshold: p(correct) at the threshold; beta, delta, gamma: the Weibull's slope, lapse rate and guess rate; grain, range: the grid's step and its span around the guess.
    double pThreshold = 0.82, beta = 3.5, delta = 0.01, gamma = 0.5, grain = 0.01, range = 5;
    // finished() once this many trials have been run; 0: never.
    int maxTrials = 0;
  };

  // Tabulates the prior and the psychometric function; throws on settings that cannot work.
  explicit Quest(const Settings& settings);
  // Adds the answer to a trial at an intensity (rounded to the grid, clamped to its ends); throws on a non-finite one.
  void update(double intensity, bool response);
  // The recommended next intensity: the posterior quantile of King-Smith's order.
  double quantile() const { return quantile(order_); }
  // The adaptive procedures' shared loop: next() is quantile(), update(tested, correct) the
  // update above, finished() whether maxTrials trials have been run.
  double next() const { return quantile(); }
  // Whether the settings' maxTrials trials have been run (never, when it is 0).
  bool finished() const { return settings_.maxTrials > 0 && trials_ >= settings_.maxTrials; }
  // The posterior quantile of an order in [0, 1], clamped to the grid's ends.
  double quantile(double order) const;
  // The posterior mean.
  double mean() const;
  // The threshold of the first posterior maximum.
  double mode() const;
  // The posterior standard deviation.
  double sd() const;
  // The number of updates so far.
  int trials() const { return trials_; }
  // King-Smith's quantile order, which quantile() uses.
  double quantileOrder() const { return order_; }

private:
  Settings settings_;
  int half_;                    // the threshold grid runs from -half_ to half_ grain steps
  std::vector<double> x_;       // the threshold grid, relative to the guess
  std::vector<double> pdf_;     // the posterior, normalised
  std::vector<double> p2_;      // p(correct) on the doubled grid, j = -2 half_ … 2 half_
  std::vector<double> scratch_;  // the next posterior while an update computes it
  double order_;
  int trials_ = 0;
};

}  // namespace Oculomata
