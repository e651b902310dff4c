/*
 * Picks the stimulus whose answer is expected to leave the least uncertainty about a set of
 * parameter vectors. The constructor calls the likelihood function once for each combination of
 * stimulus, outcome and parameter vector, and stores the value L beside L·log2 L, so that later
 * steps work from the two tables alone. next() scores every stimulus by expected posterior entropy
 * without changing anything, and update() multiplies the posterior by the table row of the outcome
 * that occurred. Both share the posterior, which is kept summing to 1.
 */
#include "experiment/quest_plus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/exception.h"
#include "experiment/number_text.h"

namespace Oculomata {

namespace {
const char* const kArgumentError = "ARGUMENT ERROR";

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(QuestPlus), kArgumentError, message); }

std::string show(double v) { return numberText(v); }

std::string show(const std::vector<double>& v) {
  std::string text = "(";
  for (size_t i = 0; i < v.size(); i++) text += (i ? ", " : "") + show(v[i]);
  return text + ")";
}

// Refuses a domain whose tables would hold more than kMaxTableCells entries each. The
// product is worked out in 64 bits with each multiplication checked, so that no size of a
// domain can wrap it around to a small number.
void checkTableSize(size_t stimuli, size_t outcomes, size_t parameters) {
  const uint64_t limit = QuestPlus::kMaxTableCells, max = std::numeric_limits<uint64_t>::max();
  const uint64_t s = stimuli, o = outcomes, p = parameters;
  // The divisions need s and o above 0, which the constructor has checked before calling. The
  // second test forms s * o only once the first has shown that it cannot wrap.
  const bool overflows = o > max / s || p > max / (s * o);
  if (!overflows && s * o * p <= limit) return;
  fail("The likelihood table would hold " + (overflows ? std::string("2^64 or more") : std::to_string(s * o * p)) +
       " cells (" + std::to_string(s) + " stimuli × " + std::to_string(o) + " outcomes × " + std::to_string(p) +
       " parameter vectors), above the limit of " + std::to_string(limit) + " (2^28).");
}

// v·log2 v, 0 at 0.
double entropyTerm(double v) { return v > 0 ? v * std::log2(v) : 0; }
}  // namespace

QuestPlus::QuestPlus(std::vector<std::vector<double>> stimuli, std::vector<std::vector<double>> parameters,
                     int outcomes, Likelihood f, std::vector<double> prior)
    : stimuli_(std::move(stimuli)), parameters_(std::move(parameters)), outcomes_(outcomes) {
  if (stimuli_.empty()) fail("The stimulus domain is empty.");
  if (parameters_.empty()) fail("The parameter domain is empty.");
  if (outcomes_ < 1) fail("The number of outcomes is " + std::to_string(outcomes_) + ": it must be 1 or more.");
  if (!f) fail("No likelihood function was given.");
  const size_t P = parameters_.size(), O = static_cast<size_t>(outcomes_);
  // Must come before the tables are allocated, as their size is the same product.
  checkTableSize(stimuli_.size(), O, P);

  // An empty prior means a uniform one: each entry becomes 1 / P after the division by the total.
  if (prior.empty()) prior.assign(P, 1.0);
  if (prior.size() != P)
    fail("The prior has " + std::to_string(prior.size()) + " entries for " + std::to_string(P) +
         " parameter vectors.");
  double total = 0;
  for (size_t k = 0; k < P; k++) {
    if (!(prior[k] >= 0) || !std::isfinite(prior[k]))
      fail("Prior entry " + std::to_string(k) + " is " + show(prior[k]) + ": it must be finite and not negative.");
    total += prior[k];
  }
  // Catches a prior of zeros, and finite entries whose sum overflows to infinity.
  if (!(total > 0) || !std::isfinite(total)) fail("The prior sums to " + show(total) + ".");
  posterior_ = std::move(prior);
  for (double& v : posterior_) v /= total;

  table_.resize(stimuli_.size() * O * P);
  tableLog_.resize(table_.size());
  for (size_t s = 0; s < stimuli_.size(); s++) {
    for (size_t k = 0; k < P; k++) {
      double sum = 0;
      // Outcomes are the innermost loop here, unlike in the table's layout, so that their
      // probabilities can be summed and checked for each pair of stimulus and parameters.
      for (size_t o = 0; o < O; o++) {
        const double v = f(static_cast<int>(o), stimuli_[s], parameters_[k]);
        // Written as a negation so that a NaN from the likelihood function is refused too.
        if (!(v >= 0 && v <= 1))
          fail("The likelihood of outcome " + std::to_string(o) + " for stimulus " + std::to_string(s) + " " +
               show(stimuli_[s]) + " and parameters " + std::to_string(k) + " " + show(parameters_[k]) + " is " +
               show(v) + ", outside [0, 1].");
        // Parameters vary fastest, so one stimulus and outcome own P adjacent cells, which the
        // later loops read straight through. With O = 2 and P = 3, stimulus 1, outcome 1 and
        // parameters 2 land in cell (1 × 2 + 1) × 3 + 2 = 11.
        const size_t at = (s * O + o) * P + k;
        table_[at] = v;
        tableLog_[at] = entropyTerm(v);
        sum += v;
      }
      // The tolerance allows for rounding in the likelihood function's own arithmetic.
      if (std::fabs(sum - 1) > 1e-9)
        fail("The outcome probabilities for stimulus " + std::to_string(s) + " " + show(stimuli_[s]) +
             " and parameters " + std::to_string(k) + " " + show(parameters_[k]) + " sum to " + show(sum) +
             ", not 1.");
    }
  }
}

QuestPlus QuestPlus::weibull(std::vector<double> contrastsDb, std::vector<double> thresholds,
                             std::vector<double> slopes, std::vector<double> guesses, std::vector<double> lapses) {
  std::vector<std::vector<double>> stimuli;
  for (double x : contrastsDb) stimuli.push_back({x});
  std::vector<std::vector<double>> parameters;
  // The lapse varies fastest and the threshold slowest. Two thresholds, three slopes, one guess
  // and two lapses make 12 vectors, of which 0 and 1 differ only in lapse. An empty list makes no
  // vectors, which the constructor refuses.
  for (double t : thresholds)
    for (double b : slopes)
      for (double g : guesses)
        for (double l : lapses) parameters.push_back({t, b, g, l});
  auto f = [](int outcome, const std::vector<double>& stimulus, const std::vector<double>& p) {
    const double x = stimulus[0], t = p[0], b = p[1], g = p[2], l = p[3];
    // Dividing by 20 turns decibels into log10 units. At x = t the exponential is exp(−1), so g =
    // 0.5 and l = 0.02 give 0.5 + 0.48 × 0.632, about 0.803.
    const double correct = g + (1 - l - g) * (1 - std::exp(-std::pow(10.0, b * (x - t) / 20)));
    return outcome == 1 ? correct : 1 - correct;
  };
  return QuestPlus(std::move(stimuli), std::move(parameters), 2, f);
}

// Points at the first of the P adjacent cells for this stimulus and outcome. The indices are not
// checked here; update() and expectedEntropy() check theirs first.
const double* QuestPlus::likelihood(size_t stimulus, int outcome) const {
  return table_.data() + (stimulus * static_cast<size_t>(outcomes_) + static_cast<size_t>(outcome)) * posterior_.size();
}

// The term depends on the posterior alone, so next() works it out once and reuses it for all
// stimuli.
std::vector<double> QuestPlus::posteriorLog() const {
  std::vector<double> piLogPi(posterior_.size());
  for (size_t k = 0; k < posterior_.size(); k++) piLogPi[k] = entropyTerm(posterior_[k]);
  return piLogPi;
}

// With the posterior π and q_o = Σ π·L_o, the posterior after outcome o is π·L_o / q_o, and
// the expected entropy Σ_o q_o·H_o = −Σ_o Σ π·L_o·log2(π·L_o) + Σ_o q_o·log2 q_o, where
// π·L·log2(π·L) = L·(π log2 π) + π·(L log2 L): two products per entry, no logarithm.
double QuestPlus::entropyWith(size_t stimulus, const std::vector<double>& piLogPi) const {
  // The largest multiple of 4 within P: for P = 10 the unrolled loop covers 0 to 7, and the tail
  // loop adds 8 and 9 to the first sum.
  const size_t P = posterior_.size(), blocks = P / 4 * 4;
  const double* pi = posterior_.data();
  const double* a = piLogPi.data();
  double expected = 0;
  for (int o = 0; o < outcomes_; o++) {
    const double* L = likelihood(stimulus, o);
    // Both tables share one layout, so the offset of L in its table finds the matching logarithmic
    // terms.
    const double* LlogL = tableLog_.data() + (L - table_.data());
    // Four independent sums, so that the additions need not wait on one another.
    double q[4] = {0, 0, 0, 0}, joint[4] = {0, 0, 0, 0};
    size_t k = 0;
    for (; k < blocks; k += 4)
      for (size_t u = 0; u < 4; u++) {
        q[u] += pi[k + u] * L[k + u];
        joint[u] += L[k + u] * a[k + u] + pi[k + u] * LlogL[k + u];
      }
    for (; k < P; k++) {
      q[0] += pi[k] * L[k];
      joint[0] += L[k] * a[k] + pi[k] * LlogL[k];
    }
    // Take two equally likely parameter vectors and two outcomes. If the stimulus tells them apart
    // perfectly, each outcome adds −0.5 + 0.5 = 0 bits. If every likelihood is 0.5, each adds −0.5
    // + 1 = 0.5, and the full 1 bit of uncertainty remains.
    expected += entropyTerm((q[0] + q[1]) + (q[2] + q[3])) - ((joint[0] + joint[1]) + (joint[2] + joint[3]));
  }
  return expected;
}

double QuestPlus::expectedEntropy(size_t stimulusIndex) const {
  // Called only for its range check, as entropyWith() reads the tables unchecked.
  stimulus(stimulusIndex);
  return entropyWith(stimulusIndex, posteriorLog());
}

size_t QuestPlus::next() const {
  const std::vector<double> piLogPi = posteriorLog();
  size_t best = 0;
  double least = HUGE_VAL;
  for (size_t s = 0; s < stimuli_.size(); s++) {
    const double h = entropyWith(s, piLogPi);
    // The strict comparison gives ties to the lowest index.
    if (h < least) {
      least = h;
      best = s;
    }
  }
  return best;
}

const std::vector<double>& QuestPlus::stimulus(size_t index) const {
  if (index >= stimuli_.size())
    fail("Stimulus " + std::to_string(index) + " is out of range (" + std::to_string(stimuli_.size()) +
         " stimuli).");
  // The reference points into this object's own list, so it must not outlive the object.
  return stimuli_[index];
}

void QuestPlus::update(size_t stimulusIndex, int outcome) {
  stimulus(stimulusIndex);
  if (outcome < 0 || outcome >= outcomes_)
    fail("Outcome " + std::to_string(outcome) + " is out of range (0 to " + std::to_string(outcomes_ - 1) + ").");
  const double* L = likelihood(stimulusIndex, outcome);
  std::vector<double> next(posterior_.size());
  double sum = 0;
  // A parameter vector whose probability reaches 0 stays at 0, whatever the later answers.
  for (size_t k = 0; k < next.size(); k++) sum += next[k] = posterior_[k] * L[k];
  // The new posterior is still a local vector, so a throw here leaves the old one and the trial
  // count untouched.
  if (!(sum > 0))
    fail("Outcome " + std::to_string(outcome) + " at stimulus " + std::to_string(stimulusIndex) + " " +
         show(stimuli_[stimulusIndex]) + " is impossible under every parameter vector left in the posterior.");
  for (double& v : next) v /= sum;
  posterior_.swap(next);
  trials_++;
}

void QuestPlus::setMaxTrials(int maxTrials) {
  if (maxTrials < 0) fail("maxTrials is " + std::to_string(maxTrials) + ": it must be 0 (no limit) or above.");
  maxTrials_ = maxTrials;
}

std::vector<double> QuestPlus::mode() const {
  size_t best = 0;
  // Among equal maxima the first vector in the domain's order wins.
  for (size_t k = 1; k < posterior_.size(); k++)
    if (posterior_[k] > posterior_[best]) best = k;
  return parameters_[best];
}

std::vector<double> QuestPlus::mean() const {
  // Vectors may differ in length: the result is as long as the longest, and a shorter one adds
  // nothing to the components it lacks. No division is needed because the posterior is already
  // normalised.
  size_t width = 0;
  for (const auto& p : parameters_) width = std::max(width, p.size());
  std::vector<double> m(width, 0.0);
  for (size_t k = 0; k < parameters_.size(); k++)
    for (size_t d = 0; d < parameters_[k].size(); d++) m[d] += posterior_[k] * parameters_[k][d];
  return m;
}

}  // namespace Oculomata
