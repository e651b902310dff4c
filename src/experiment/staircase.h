#pragma once
// The n-up/m-down staircase: the intensity steps down after `down` correct answers in a
// row and up after `up` incorrect ones, with step sizes that change at reversals.
#include <cmath>
#include <vector>

namespace Oculomata {

class Staircase {
public:
  // LINEAR adds the step; LOG10 multiplies by 10^step; DECIBEL by 10^(step/20).
  enum StepType { LINEAR, LOG10, DECIBEL };

  // Where a staircase starts, how it steps, its bounds and when it is finished.
  struct Settings {
    // The first intensity.
    double start = 0;
    // The step size; after each reversal the next one, the last one kept.
    std::vector<double> steps{1};
    // n-up / m-down: up incorrect answers in a row step up, down correct ones step down.
    int up = 1, down = 3;
    // How a step changes the intensity.
    StepType stepType = LINEAR;
    // The bounds each step's intensity is clamped to. Steps never leave the finite numbers,
    // nor, for LOG10 and DECIBEL, the positive normal ones: without bounds, a long run of
    // one answer stops at the largest finite double (or the negative of it, for LINEAR) or
    // at the smallest positive normal one, and the next step of the other way leaves it.
    double minimum = -HUGE_VAL, maximum = HUGE_VAL;
    // Finished after this many reversals ...
    int reversals = 8;
    // ... and at least this many trials.
    int minimumTrials = 0;
    // 1-up/1-down until the first reversal.
    bool initialOneUpOneDown = true;
  };

  // Checks the settings; throws on empty or non-positive steps, up/down < 1, a bad start or
  // bounds. A LOG10 or DECIBEL start must be at least the smallest positive normal double.
  explicit Staircase(const Settings& settings);
  // The intensity to test next.
  double intensity() const { return intensity_; }
  // The adaptive procedures' shared loop (while (!p.finished()) { x = p.next(); ...;
  // p.update(x, answer); }): next() is intensity(), and update(tested, correct) is
  // respond(correct) for the intensity next() gave; another one is refused.
  double next() const { return intensity_; }
  // Records the answer to the intensity tested, which must be next()'s; throws otherwise.
  void update(double tested, bool correct);
  // Records the answer to intensity() and steps when a run is complete.
  void respond(bool correct);
  // Whether enough reversals and trials have been run.
  bool finished() const;
  // The number of answers so far.
  int trials() const { return trials_; }
  // The intensity of each trial whose answer reversed the direction, in order.
  const std::vector<double>& reversalIntensities() const { return reversalIntensities_; }
  // The mean of the last n reversal intensities (geometric for LOG10 and DECIBEL); throws for n out of 1 … reversals.
  double threshold(int lastReversals) const;

private:
  Settings settings_;
  double intensity_;
  int trials_ = 0;
  int correctRun_ = 0;
  int incorrectRun_ = 0;
  int direction_ = 0;  // of the last step: -1 down, +1 up, 0 none yet
  double lowest_ = 0, highest_ = 0;  // the bounds steps are clamped to
  std::vector<double> reversalIntensities_;
};

}  // namespace Oculomata
