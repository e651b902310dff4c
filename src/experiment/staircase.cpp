/*
 * Turns a series of correct and incorrect answers into the next intensity to test, and the
 * intensities at reversals into a threshold. The constructor checks the settings and fixes the
 * clamping bounds, on which the later arithmetic relies. Each answer goes through respond(),
 * directly or by way of update(), which counts runs, picks a direction, notes a reversal and then
 * steps. The list of reversals drives the rest: its length selects the step size, ends the initial
 * 1-up/1-down phase and decides finished(), and threshold() averages its tail.
 */
#include "experiment/staircase.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/exception.h"
#include "experiment/number_text.h"

namespace Oculomata {

namespace {
const char* const kArgumentError = "ARGUMENT ERROR";

[[noreturn]] void fail(const std::string& message) {
  throw Exception(typeid(Staircase), kArgumentError, message);
}

std::string show(double v) { return numberText(v); }

const double kLargest = std::numeric_limits<double>::max();
// min() is the smallest positive normal double, not the most negative number, which is -kLargest.
const double kSmallestNormal = std::numeric_limits<double>::min();
}  // namespace

Staircase::Staircase(const Settings& settings) : settings_(settings), intensity_(settings.start) {
  const Settings& s = settings_;
  if (s.steps.empty()) fail("The steps are empty: give at least one step size.");
  // Written as !(step > 0) so that NaN is refused as well.
  for (size_t i = 0; i < s.steps.size(); i++)
    if (!(s.steps[i] > 0) || !std::isfinite(s.steps[i]))
      fail("Step " + std::to_string(i) + " is " + show(s.steps[i]) + ": step sizes must be finite and above 0.");
  if (s.up < 1) fail("up is " + std::to_string(s.up) + ": it must be 1 or more.");
  if (s.down < 1) fail("down is " + std::to_string(s.down) + ": it must be 1 or more.");
  if (s.stepType != LINEAR && s.stepType != LOG10 && s.stepType != DECIBEL)
    fail("Unknown step type " + std::to_string(static_cast<int>(s.stepType)) + ".");
  if (!std::isfinite(s.start)) fail("The start is " + show(s.start) + ": it must be finite.");
  // NaN needs its own test because each comparison with it is false. Infinite bounds pass and are
  // narrowed to finite ones below.
  if (std::isnan(s.minimum) || std::isnan(s.maximum) || s.minimum > s.maximum)
    fail("The minimum " + show(s.minimum) + " and maximum " + show(s.maximum) + " are not an interval.");
  if (s.start < s.minimum || s.start > s.maximum)
    fail("The start " + show(s.start) + " is outside [" + show(s.minimum) + ", " + show(s.maximum) + "].");
  if (s.stepType != LINEAR && !(s.start > 0))
    fail("The start is " + show(s.start) + ": LOG10 and DECIBEL steps need a start above 0.");
  if (s.stepType != LINEAR && s.start < kSmallestNormal)
    fail("The start is " + show(s.start) + ": LOG10 and DECIBEL steps need a start of at least " +
         show(kSmallestNormal) + ", the smallest normal double.");
  // The bounds the steps are clamped to: the settings' own, within the finite numbers, and
  // within the positive normal numbers where steps multiply.
  lowest_ = std::max(s.minimum, s.stepType == LINEAR ? -kLargest : kSmallestNormal);
  highest_ = std::min(s.maximum, kLargest);
}

void Staircase::update(double tested, bool correct) {
  // The comparison is exact, so pass back the value next() gave, not a rounded copy. A refused
  // call changes nothing.
  if (!(tested == intensity_))
    fail("The intensity tested, " + numberText(tested) + ", is not the staircase's next, " + numberText(intensity_) +
         ": a staircase steps from its own intensity.");
  respond(correct);
}

void Staircase::respond(bool correct) {
  const double tested = intensity_;
  trials_++;
  if (correct) {
    correctRun_++;
    incorrectRun_ = 0;
  } else {
    incorrectRun_++;
    correctRun_ = 0;
  }
  // Evaluated before this answer can add a reversal, so the answer that makes the first reversal
  // still follows the 1-up/1-down rule; settings_.up and settings_.down apply from the next
  // answer.
  const bool initial = settings_.initialOneUpOneDown && reversalIntensities_.empty();
  const int down = initial ? 1 : settings_.down;
  const int up = initial ? 1 : settings_.up;
  int direction = 0;
  if (correct && correctRun_ >= down) direction = -1;
  if (!correct && incorrectRun_ >= up) direction = +1;
  // With an incomplete run the intensity stays, but the trial and the run have been counted.
  if (direction == 0) return;

  // The first step has no earlier direction and so is never a reversal. The intensity stored is
  // the one answered, before the step.
  if (direction_ != 0 && direction != direction_) reversalIntensities_.push_back(tested);
  // Counts a reversal just added, so the step made at it already has the next size. With steps {4,
  // 2, 1}, no reversal gives 4, one gives 2, two or more give 1.
  const size_t r = std::min(reversalIntensities_.size(), settings_.steps.size() - 1);
  const double step = settings_.steps[r];
  switch (settings_.stepType) {
    case LINEAR:
      intensity_ += direction * step;
      break;
    case LOG10:
      intensity_ *= std::pow(10.0, direction * step);
      break;
    case DECIBEL:
      // A step of 20 multiplies by 10 going up and by 0.1 going down.
      intensity_ *= std::pow(10.0, direction * step / 20);
      break;
  }
  // Also brings an overflow to infinity, or an underflow to 0, back to a bound; a multiplying step
  // could never leave either.
  intensity_ = std::min(std::max(intensity_, lowest_), highest_);
  // Kept even when the clamp held the intensity still, so turning back at a bound counts as a
  // reversal.
  direction_ = direction;
  // The next step needs a full new run: with down = 3, six correct answers make two steps down,
  // not four.
  correctRun_ = 0;
  incorrectRun_ = 0;
}

bool Staircase::finished() const {
  return static_cast<int>(reversalIntensities_.size()) >= settings_.reversals &&
         trials_ >= settings_.minimumTrials;
}

double Staircase::threshold(int lastReversals) const {
  const int count = static_cast<int>(reversalIntensities_.size());
  if (lastReversals < 1 || lastReversals > count)
    fail("threshold(" + std::to_string(lastReversals) + ") asks for the last " + std::to_string(lastReversals) +
         " reversals, but there are " + std::to_string(count) + ".");
  // The check above keeps this inside the list and the range non-empty, so minmax_element has
  // elements to point to.
  const auto from = reversalIntensities_.end() - lastReversals;
  // The mean lies between the least and the greatest intensity, and is kept there where
  // rounding would take it past the largest or the smallest normal double.
  const auto range = std::minmax_element(from, reversalIntensities_.end());
  auto within = [&](double mean) { return std::min(std::max(mean, *range.first), *range.second); };
  double sum = 0;
  if (settings_.stepType == LINEAR) {
    for (auto it = from; it != reversalIntensities_.end(); ++it) sum += *it;
    if (std::isfinite(sum)) return sum / lastReversals;
    // Intensities near the largest double overflow their sum, so each is divided first.
    sum = 0;
    for (auto it = from; it != reversalIntensities_.end(); ++it) sum += *it / lastReversals;
    return within(sum);
  }
  // The mean of the logs gives the geometric mean: 1 and 100 give 10. The logs are finite because
  // the start and the clamp keep these intensities positive.
  for (auto it = from; it != reversalIntensities_.end(); ++it) sum += std::log(*it);
  return within(std::exp(sum / lastReversals));
}

}  // namespace Oculomata
