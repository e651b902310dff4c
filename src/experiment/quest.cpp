/*
 * Keeps a probability for each candidate threshold on an evenly spaced grid and sharpens it with
 * every answer by Bayes' rule. The constructor checks the settings, tabulates the psychometric
 * function once over twice the grid's width and lays down a Gaussian prior. From then on update()
 * only looks probabilities up by the distance between the tested intensity and each threshold. The
 * grid is stored relative to the guess, so the estimates add the guess back on their way out,
 * while update() subtracts it on the way in.
 */
#include "experiment/quest.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "core/exception.h"
#include "experiment/number_text.h"

namespace Oculomata {

namespace {
const char* const kArgumentError = "ARGUMENT ERROR";

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(Quest), kArgumentError, message); }

std::string show(double v) { return numberText(v); }

// The Weibull in log units: δγ + (1 − δ)(1 − (1 − γ)·exp(−10^(βx))).
double weibull(const Quest::Settings& s, double x) {
  // Rises from γ far below 0 to 1 − δ + δγ far above it. With γ = 0.5 and δ = 0.01 that is 0.5 to
  // 0.995, with about 0.813 at x = 0.
  return s.delta * s.gamma + (1 - s.delta) * (1 - (1 - s.gamma) * std::exp(-std::pow(10.0, s.beta * x)));
}

// Linear interpolation of y at v over the points (from[k], to[k]), from[] strictly
// increasing; outside their span the nearest end.
double interpolate(const std::vector<double>& from, const std::vector<double>& to, double v) {
  // Once both ends are handled, v lies strictly inside the span, so the bisection keeps from[lo]
  // <= v < from[hi]. A single point returns here too.
  if (v <= from.front()) return to.front();
  if (v >= from.back()) return to.back();
  size_t lo = 0, hi = from.size() - 1;
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    (from[mid] <= v ? lo : hi) = mid;
  }
  const double s = (v - from[lo]) / (from[hi] - from[lo]);
  return to[lo] + s * (to[hi] - to[lo]);
}
}  // namespace

Quest::Quest(const Settings& settings) : settings_(settings) {
  const Settings& s = settings_;
  // The range checks below are written as negated comparisons so that NaN, which fails every
  // comparison, is refused as well.
  if (!std::isfinite(s.guess)) fail("The guess is " + show(s.guess) + ": it must be finite.");
  if (!(s.guessSd > 0) || !std::isfinite(s.guessSd)) fail("guessSd is " + show(s.guessSd) + ": it must be above 0.");
  if (s.maxTrials < 0) fail("maxTrials is " + std::to_string(s.maxTrials) + ": it must be 0 (no limit) or above.");
  if (!(s.grain > 0) || !std::isfinite(s.grain)) fail("grain is " + show(s.grain) + ": it must be above 0.");
  if (!(s.range > 0) || !std::isfinite(s.range)) fail("range is " + show(s.range) + ": it must be above 0.");
  if (!(s.beta > 0) || !std::isfinite(s.beta)) fail("beta is " + show(s.beta) + ": it must be above 0.");
  if (!(s.delta >= 0 && s.delta < 1)) fail("delta is " + show(s.delta) + ": it must be in [0, 1).");
  if (!(s.gamma >= 0 && s.gamma < 1)) fail("gamma is " + show(s.gamma) + ": it must be in [0, 1).");
  if (!(s.gamma < s.pThreshold))
    fail("gamma " + show(s.gamma) + " is not below pThreshold " + show(s.pThreshold) + ".");
  // The cap also keeps the cast to int in range. The defaults give 5 / 0.01 = 500 cells, so half_
  // is 250, the threshold grid has 501 points and the doubled grid 1001.
  const double cells = s.range / s.grain;
  if (!(cells < 1e7)) fail("range / grain is " + show(cells) + ": the grid would be too large.");
  half_ = static_cast<int>(std::ceil(cells / 2));
  const int dim = 2 * half_;

  // The psychometric function on the doubled grid, shifted so that p(0) = pThreshold.
  std::vector<double> p(static_cast<size_t>(2 * dim + 1)), x2(p.size());
  for (int j = -dim; j <= dim; j++) {
    x2[static_cast<size_t>(j + dim)] = j * s.grain;
    p[static_cast<size_t>(j + dim)] = weibull(s, j * s.grain);
  }
  std::vector<double> changing, at;
  // In the flat tails neighbouring values are the same double. Dropping each point that equals its
  // successor leaves the increasing sequence that interpolate() needs to avoid dividing by zero.
  for (size_t j = 0; j + 1 < p.size(); j++)
    if (p[j + 1] != p[j]) {
      changing.push_back(p[j]);
      at.push_back(x2[j]);
    }
  if (changing.empty() || !(s.pThreshold >= changing.front() && s.pThreshold <= changing.back()))
    fail("pThreshold " + show(s.pThreshold) + " is never reached: the function runs from " + show(p.front()) +
         " to " + show(p.back()) + " over the grid.");
  // With the default settings p(0) is about 0.813, so reaching 0.82 takes a shift of about 0.005.
  const double shift = interpolate(changing, at, s.pThreshold);
  p2_.resize(p.size());
  for (size_t j = 0; j < p.size(); j++) p2_[j] = weibull(s, x2[j] + shift);

  // King-Smith's quantile order from the function's two ends.
  const double pL = p2_.front(), pH = p2_.back(), eps = DBL_EPSILON;
  const double e = pH * std::log(pH + eps) - pL * std::log(pL + eps) + (1 - pH + eps) * std::log(1 - pH + eps) -
                   (1 - pL + eps) * std::log(1 - pL + eps);
  const double pE = 1 / (1 + std::exp(e / (pL - pH)));
  order_ = (pE - pL) / (pH - pL);

  // The Gaussian prior on the threshold grid.
  x_.resize(static_cast<size_t>(dim + 1));
  pdf_.resize(x_.size());
  double sum = 0;
  for (int i = -half_; i <= half_; i++) {
    const double x = i * s.grain, z = x / s.guessSd;
    x_[static_cast<size_t>(i + half_)] = x;
    // The Gaussian's constant factor is left out because the division by the sum cancels it.
    sum += pdf_[static_cast<size_t>(i + half_)] = std::exp(-0.5 * z * z);
  }
  for (double& v : pdf_) v /= sum;
}

void Quest::update(double intensity, bool response) {
  if (!std::isfinite(intensity)) fail("The intensity " + show(intensity) + " is not a finite number.");
  // Clamping happens on the double, before the cast, as a far-off intensity could overflow an int.
  // With a guess of -1 and a grain of 0.01, -0.754 gives 24.6, rounded to step 25.
  const double steps = std::round((intensity - settings_.guess) / settings_.grain);
  const int dim = 2 * half_;
  // An intensity beyond the grid counts as one at its nearest end, as in the reference procedure.
  const int k = static_cast<int>(std::max<double>(-half_, std::min<double>(half_, steps)));
  std::vector<double>& next = scratch_;
  next.resize(pdf_.size());
  double sum = 0;
  for (int i = -half_; i <= half_; i++) {
    // Both k and i lie within ±half_, so their difference stays within ±dim, which is why the
    // function was tabulated on a doubled grid.
    const int j = k - i;
    const double pc = p2_[static_cast<size_t>(j + dim)];
    const size_t at = static_cast<size_t>(i + half_);
    sum += next[at] = pdf_[at] * (response ? pc : 1 - pc);
  }
  // Only the scratch buffer has been written so far, so a throw leaves the posterior and the trial
  // count as they were.
  if (!(sum > 0) || !std::isfinite(sum))
    fail("The answer " + std::string(response ? "correct" : "incorrect") + " at intensity " + show(intensity) +
         " has no probability under any threshold on the grid.");
  for (double& v : next) v /= sum;
  // Swapping keeps both buffers allocated for the next update.
  pdf_.swap(next);
  trials_++;
}

double Quest::quantile(double order) const {
  if (!(order >= 0 && order <= 1)) fail("The quantile order " + show(order) + " is outside [0, 1].");
  double total = 0;
  for (double v : pdf_) total += v;
  // Scaling by the actual sum absorbs the rounding left by normalisation.
  const double target = order * total;
  // Over the points where the cumulative sum strictly increases, the first one above the
  // target and the one before it; below the first point or above the last, the grid's end.
  double c = 0, last = -1, lastX = 0;
  for (size_t i = 0; i < pdf_.size(); i++) {
    c += pdf_[i];
    // Points that add nothing are skipped, so the interpolation below never divides by zero. The
    // starting -1 lets the first point through and marks that none precedes it.
    if (!(c > last)) continue;
    if (target <= c) {
      if (last < 0 || target == c) return settings_.guess + x_[i];
      // If the sum is 0.2 at 0.01 and 0.6 at 0.02, a target of 0.5 gives 0.01 + 0.3 / 0.4 × 0.01 =
      // 0.0175.
      return settings_.guess + lastX + (target - last) / (c - last) * (x_[i] - lastX);
    }
    last = c;
    lastX = x_[i];
  }
  return settings_.guess + lastX;
}

double Quest::mean() const {
  double sum = 0, weighted = 0;
  for (size_t i = 0; i < pdf_.size(); i++) {
    sum += pdf_[i];
    weighted += pdf_[i] * x_[i];
  }
  return settings_.guess + weighted / sum;
}

double Quest::mode() const {
  size_t best = 0;
  // The strict comparison keeps the lowest threshold among equal maxima.
  for (size_t i = 1; i < pdf_.size(); i++)
    if (pdf_[i] > pdf_[best]) best = i;
  return settings_.guess + x_[best];
}

double Quest::sd() const {
  double sum = 0, first = 0, second = 0;
  for (size_t i = 0; i < pdf_.size(); i++) {
    sum += pdf_[i];
    first += pdf_[i] * x_[i];
    second += pdf_[i] * x_[i] * x_[i];
  }
  // The guess is not added, since a shift leaves the spread unchanged. Rounding can push the
  // difference just below 0 for a very narrow posterior, hence the clamp before the root.
  const double m = first / sum, variance = second / sum - m * m;
  return std::sqrt(variance > 0 ? variance : 0);
}

}  // namespace Oculomata
