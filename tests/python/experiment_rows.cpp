// Runs the Python suite's experiment handler scenario in C++ and prints the data file's
// path: a practice loop left by a break, then blocks of trials where the second block
// breaks out early and every block sets a cell of its own. tests/python/test_handler.py
// runs the same loops and seeds from Python and compares the rows.
#include <oculomata.h>

#include <cstdio>

using namespace Oculomata;

void oculomata_main() {
  initialize();
  const Conditions conditions = Conditions::load(STROOP_CONDITIONS);
  Experiment exp("rows", {"response", "correct", "rt_ms", "rating"});
  Loop& practice = exp.loop("practice", conditions, 1, TrialSequence::RANDOM, 11);
  Loop& blocks = exp.loop("blocks", Conditions(), 3, TrialSequence::SEQUENTIAL, 0);
  Loop& trials = exp.loop("trials", conditions, 2, TrialSequence::FULL_RANDOM, 7);
  for (Trial& trial : practice) {
    trial.set("response", trial.text("key"));
    if (trial.index() == 2) break;
  }
  for (Trial& block : blocks) {
    for (Trial& trial : trials) {
      trial.set("response", trial.condition() % 4 == 0 ? "none" : trial.text("ink").substr(0, 1));
      trial.set("correct", trial.index() % 3 != 0).set("rt_ms", 400.25 + static_cast<double>(trial.index()));
      if (block.index() == 1 && trial.index() == 4) break;
    }
    block.set("rating", static_cast<int>(block.index()) + 1);
  }
  exp.data().close();
  std::printf("%s\n", exp.data().path().c_str());
}
