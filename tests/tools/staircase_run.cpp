// Runs a Staircase against a simulated observer until it is finished and writes the run as
// a data file would (trial,intensity,correct): the reference the staircase report's
// reversals are checked against.
//   staircase_run OUT.csv UP DOWN INITIAL START MINIMUM MAXIMUM SEED STEP...
// prints "<reversals> <threshold(6)>" (the threshold with 17 digits).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "experiment/staircase.h"

int main(int argc, char** argv) {
  if (argc < 10) {
    std::fprintf(stderr, "usage: %s OUT.csv UP DOWN INITIAL START MINIMUM MAXIMUM SEED STEP...\n", argv[0]);
    return 2;
  }
  Oculomata::Staircase::Settings settings;
  settings.up = std::atoi(argv[2]);
  settings.down = std::atoi(argv[3]);
  settings.initialOneUpOneDown = std::atoi(argv[4]) != 0;
  settings.start = std::atof(argv[5]);
  settings.minimum = std::atof(argv[6]);
  settings.maximum = std::atof(argv[7]);
  settings.steps.clear();
  for (int i = 9; i < argc; i++) settings.steps.push_back(std::atof(argv[i]));
  settings.reversals = 10;
  Oculomata::Staircase staircase(settings);
  std::mt19937 generator(static_cast<unsigned>(std::atoi(argv[8])));
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::fputs("trial,intensity,correct\r\n", out);
  // A two-alternative observer whose threshold lies at 0: correct by chance far below it.
  for (int trial = 1; !staircase.finished() && trial <= 1000; trial++) {
    const double x = staircase.intensity();
    const double p = 0.5 + 0.5 / (1 + std::exp(-4 * x));
    const bool correct = std::generate_canonical<double, 53>(generator) < p;
    std::fprintf(out, "%d,%.17g,%d\r\n", trial, x, correct ? 1 : 0);
    staircase.respond(correct);
  }
  std::fclose(out);
  std::printf("%zu %.17g\n", staircase.reversalIntensities().size(), staircase.threshold(6));
  return 0;
}
