#pragma once
// QUEST+, Watson's (2017) Bayesian adaptive method for any stimulus domain, parameter
// domain and number of outcomes: the next stimulus minimises the expected entropy of the
// posterior over the parameters.
#include <cstddef>
#include <functional>
#include <vector>

namespace Oculomata {

class QuestPlus {
public:
  // the probability of each outcome (0 … outcomes−1) for a stimulus and a parameter vector
  using Likelihood = std::function<double(int outcome, const std::vector<double>& stimulus,
                                          const std::vector<double>& parameters)>;

  // The most entries of the likelihood table: stimuli × outcomes × parameter vectors. The
  // tables of the likelihood and of its entropy terms then take at most 2 GiB each.
  static constexpr size_t kMaxTableCells = size_t(1) << 28;

  // Tabulates the likelihood once; an empty prior is uniform. Throws on an empty domain, a
  // domain whose table would pass kMaxTableCells, a bad likelihood or prior.
  QuestPlus(std::vector<std::vector<double>> stimuli, std::vector<std::vector<double>> parameters,
            int outcomes, Likelihood f, std::vector<double> prior = {});
  // a ready-made 2-outcome Weibull in dB over the grid of the four parameters
  // threshold t (dB), slope b, guess g, lapse l: p(correct | x) = g + (1 − l − g)(1 − exp(−10^(b(x − t)/20)))
  static QuestPlus weibull(std::vector<double> contrastsDb, std::vector<double> thresholds,
                           std::vector<double> slopes, std::vector<double> guesses,
                           std::vector<double> lapses);

  // Index of the stimulus to test next: the least expected entropy, ties to the lowest index.
  size_t next() const;
  // The expected entropy (in bits) of the posterior after testing a stimulus.
  double expectedEntropy(size_t stimulusIndex) const;
  // The stimulus of an index.
  const std::vector<double>& stimulus(size_t index) const;
  // Multiplies the posterior by the outcome's likelihood and renormalises; throws on a bad index or outcome.
  void update(size_t stimulusIndex, int outcome);
  // The adaptive procedures' shared loop (while (!q.finished()) { i = q.next(); ...;
  // q.update(i, outcome); }): finished() once maxTrials updates have been made.
  // Sets the number of updates after which finished() is true (0, the default: never); throws below 0.
  void setMaxTrials(int maxTrials);
  // Whether the maximum number of updates has been made (never without one).
  bool finished() const { return maxTrials_ > 0 && trials_ >= maxTrials_; }
  // The number of updates so far.
  int trials() const { return trials_; }
  // Parameter vector of the first posterior maximum.
  std::vector<double> mode() const;
  // Posterior mean of each parameter.
  std::vector<double> mean() const;
  // The posterior, one probability per parameter vector.
  const std::vector<double>& posterior() const { return posterior_; }
  // The parameter vectors, in the order of posterior().
  const std::vector<std::vector<double>>& parameters() const { return parameters_; }
  // The number of stimuli.
  size_t stimulusCount() const { return stimuli_.size(); }
  // The number of outcomes.
  int outcomes() const { return outcomes_; }

private:
  // The expected entropy of a stimulus, given π·log2 π of the current posterior.
  double entropyWith(size_t stimulus, const std::vector<double>& piLogPi) const;
  // π·log2 π of the current posterior (0 where π is 0).
  std::vector<double> posteriorLog() const;
  const double* likelihood(size_t stimulus, int outcome) const;

  std::vector<std::vector<double>> stimuli_;
  std::vector<std::vector<double>> parameters_;
  int outcomes_;
  std::vector<double> posterior_;
  std::vector<double> table_;      // p(outcome | stimulus, parameters), [stimulus][outcome][parameters]
  std::vector<double> tableLog_;   // L·log2 L of the same entries (0 where L is 0)
  int maxTrials_ = 0;
  int trials_ = 0;
};

}  // namespace Oculomata
