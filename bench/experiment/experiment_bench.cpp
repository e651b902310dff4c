// The cost of one adaptive trial between two stimuli:
//  - QUEST+ (next() + update()) for a Weibull over 41 contrasts × 41 thresholds × 10 slopes
//    × 6 lapses (guess 0.5), beside a floor: one plain pass that reads the likelihood
//    table's entries as often as next() must (every stimulus, both outcomes);
//  - QUEST (update() + quantile()) with the usual settings.
// Times are the process's CPU time per trial (so that other processes on a shared machine
// do not count), with the wall-clock time beside them.
// Usage: experiment_bench [QUEST+ trials] [QUEST trials]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/mt19937_generator.h"
#include "experiment/quest.h"
#include "experiment/quest_plus.h"

using namespace Oculomata;
using Clock = std::chrono::steady_clock;

namespace {
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
double cpuSeconds(std::clock_t a, std::clock_t b) { return double(b - a) / CLOCKS_PER_SEC; }

double pCorrect(double x, double t, double b, double g, double l) {
  return g + (1 - l - g) * (1 - std::exp(-std::pow(10.0, b * (x - t) / 20)));
}

volatile double sink;
}  // namespace

int main(int argc, char** argv) {
  const int plusTrials = argc > 1 ? std::atoi(argv[1]) : 64;
  const int questTrials = argc > 2 ? std::atoi(argv[2]) : 100000;

  std::vector<double> contrasts, thresholds, slopes, lapses;
  for (int i = 0; i <= 40; i++) contrasts.push_back(-40 + i);
  for (int i = 0; i <= 40; i++) thresholds.push_back(-40 + i);
  for (int i = 1; i <= 10; i++) slopes.push_back(0.5 * i);
  for (int i = 0; i <= 5; i++) lapses.push_back(0.01 * i);

  const auto built = Clock::now();
  QuestPlus q = QuestPlus::weibull(contrasts, thresholds, slopes, {0.5}, lapses);
  const auto ready = Clock::now();
  MT19937::Generator observer(1);
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  for (int t = 0; t < plusTrials; t++) {
    const size_t s = q.next();
    const bool correct = observer.genrand_int32() < pCorrect(q.stimulus(s)[0], -20, 3.5, 0.5, 0.02) * 4294967296.0;
    q.update(s, correct ? 1 : 0);
  }
  const double plus = cpuSeconds(cpuStart, std::clock()) / plusTrials;
  const double plusWall = seconds(start, Clock::now()) / plusTrials;

  // The floor: as many reads and multiply-adds as next() does, in one plain loop.
  const size_t P = q.posterior().size(), entries = contrasts.size() * 2 * P;
  std::vector<double> table(entries, 0.25), weights(P, 1.0 / P);
  const std::clock_t f0 = std::clock();
  for (int t = 0; t < plusTrials; t++) {
    double sum = 0;
    for (size_t e = 0; e < entries; e += P)
      for (size_t k = 0; k < P; k++) sum += table[e + k] * weights[k];
    sink = sum;
  }
  const double floor = cpuSeconds(f0, std::clock()) / plusTrials;

  std::printf("QUEST+ %zu stimuli x %zu parameter vectors: built in %.1f ms\n", contrasts.size(), P,
              1e3 * seconds(built, ready));
  std::printf("QUEST+ trial (next + update): %.3f ms CPU, %.3f ms wall, mean of %d trials (aim <= 1 ms)\n",
              1e3 * plus, 1e3 * plusWall, plusTrials);
  std::printf("QUEST+ floor (one pass over the table): %.3f ms; trial / floor = %.2f\n", 1e3 * floor, plus / floor);
  std::printf("QUEST+ estimate after %d trials: threshold %.2f dB (truth -20)\n", plusTrials, q.mean()[0]);

  // QUEST: restarted every 40 trials, answered by a simulated observer at the recommended intensity.
  MT19937::Generator answers(2);
  const Quest::Settings settings{-1, 2, 0.82, 3.5, 0.01, 0.5, 0.01, 5};
  Quest quest(settings);
  double intensity = quest.quantile();
  const auto q0 = Clock::now();
  const std::clock_t qc0 = std::clock();
  for (int t = 0; t < questTrials; t++) {
    if (quest.trials() == 40) quest = Quest(settings);
    const double p = 0.01 * 0.5 + 0.99 * (1 - 0.5 * std::exp(-std::pow(10.0, 3.5 * (intensity + 1.3 + 0.1))));
    quest.update(intensity, answers.genrand_int32() < p * 4294967296.0);
    intensity = quest.quantile();
  }
  const double questTrial = cpuSeconds(qc0, std::clock()) / questTrials;
  const double questWall = seconds(q0, Clock::now()) / questTrials;
  std::printf("QUEST trial (update + quantile): %.2f us CPU, %.2f us wall, mean of %d trials (aim <= 20 us)\n",
              1e6 * questTrial, 1e6 * questWall, questTrials);
  return 0;
}
