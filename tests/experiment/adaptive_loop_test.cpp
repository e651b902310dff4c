// The three adaptive procedures run by one loop: next(), update(tested, outcome), finished().
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/exception.h"
#include "experiment/quest.h"
#include "experiment/quest_plus.h"
#include "experiment/staircase.h"

using namespace Oculomata;

namespace {

// The loop a study writes, whichever procedure it drives; the observer answers what was
// tested. Returns the number of trials run (bounded, so a procedure that never finishes
// shows as the bound).
template <class Procedure, class Observer>
int runToTheEnd(Procedure& p, Observer answer, int bound = 1000) {
  int n = 0;
  while (!p.finished() && n < bound) {
    const auto tested = p.next();
    p.update(tested, answer(tested));
    ++n;
  }
  return n;
}

}  // namespace

TEST(AdaptiveLoop, DrivesAStaircaseAsRespondDoes) {
  Staircase::Settings s;
  s.start = 10;
  s.steps = {2, 1};
  s.reversals = 6;
  Staircase looped(s), byHand(s);
  const auto observer = [](double x) { return x > 5.5; };
  const int n = runToTheEnd(looped, observer);
  int m = 0;
  while (!byHand.finished()) {
    byHand.respond(observer(byHand.intensity()));
    ++m;
  }
  EXPECT_EQ(n, m);
  EXPECT_EQ(looped.reversalIntensities(), byHand.reversalIntensities());
  EXPECT_TRUE(looped.finished());
}

TEST(AdaptiveLoop, DrivesQuestToItsTrialLimit) {
  Quest::Settings s;
  s.guess = -1;
  s.guessSd = 2;
  s.maxTrials = 40;
  Quest q(s);
  EXPECT_EQ(runToTheEnd(q, [](double x) { return x > -1.5; }), 40);
  EXPECT_EQ(q.trials(), 40);
  EXPECT_NEAR(q.mean(), -1.5, 0.3);
  // Without a limit it never says it is finished.
  s.maxTrials = 0;
  Quest open(s);
  EXPECT_EQ(runToTheEnd(open, [](double x) { return x > -1.5; }, 60), 60);
}

TEST(AdaptiveLoop, DrivesQuestPlusToItsTrialLimit) {
  const QuestPlus start =
      QuestPlus::weibull({-30, -25, -20, -15, -10, -5, 0}, {-25, -20, -15, -10}, {3.5}, {0.5}, {0.02});
  QuestPlus q = start, byHand = start;
  q.setMaxTrials(30);
  const auto observer = [&q](size_t i) { return q.stimulus(i)[0] > -16; };
  EXPECT_EQ(runToTheEnd(q, observer), 30);
  EXPECT_EQ(q.trials(), 30);
  for (int t = 0; t < 30; ++t) {
    const size_t i = byHand.next();
    byHand.update(i, observer(i) ? 1 : 0);
  }
  EXPECT_EQ(q.posterior(), byHand.posterior());
  EXPECT_FALSE(byHand.finished());  // no limit set
}

TEST(AdaptiveLoop, RefusesWhatTheLoopCannotMean) {
  Staircase::Settings s;
  s.start = 10;
  s.steps = {1};
  Staircase st(s);
  EXPECT_THROW(st.update(9, true), Exception);  // not the intensity the staircase gave
  EXPECT_EQ(st.trials(), 0);
  Quest::Settings qs;
  qs.guess = 0;
  qs.guessSd = 1;
  qs.maxTrials = -1;
  EXPECT_THROW(Quest q(qs), Exception);
  QuestPlus qp = QuestPlus::weibull({-10, 0}, {-5}, {3.5}, {0.5}, {0.02});
  EXPECT_THROW(qp.setMaxTrials(-2), Exception);
}
