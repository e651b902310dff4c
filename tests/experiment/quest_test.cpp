#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/exception.h"
#include "experiment/quest.h"

using namespace Oculomata;

namespace {

// One case of quest_reference.txt: the settings, the answers, and the reference's numbers.
struct ReferenceCase {
  Quest::Settings settings{};
  std::string answers;
  std::vector<double> intensities;  // the intensity of each trial
  bool given = false;               // fixed intensities, not the recommended ones
  double mean = 0, sd = 0, mode = 0;
  std::vector<std::pair<double, double>> quantiles;  // (order, value)
};

std::vector<ReferenceCase> readReference() {
  std::ifstream in(std::string(OCULOMATA_EXPERIMENT_DATA) + "/quest_reference.txt");
  std::vector<ReferenceCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "case") {
      cases.emplace_back();
      Quest::Settings& s = cases.back().settings;
      words >> s.guess >> s.guessSd >> s.pThreshold >> s.beta >> s.delta >> s.gamma >> s.grain >> s.range >>
          cases.back().answers;
    } else if (key == "trial" || key == "given") {
      double v;
      words >> v;
      cases.back().intensities.push_back(v);
      cases.back().given = key == "given";
    } else if (key == "mean") {
      words >> cases.back().mean;
    } else if (key == "sd") {
      words >> cases.back().sd;
    } else if (key == "mode") {
      words >> cases.back().mode;
    } else if (key == "quantile") {
      double order, value;
      words >> order >> value;
      cases.back().quantiles.emplace_back(order, value);
    }
  }
  return cases;
}

constexpr double kTolerance = 1e-6;

}  // namespace

// Every recommended intensity along the way and the final estimates agree with the reference,
// also with trials at given intensities off the grid and beyond its ends.
TEST(Quest, MatchesTheReference) {
  const std::vector<ReferenceCase> cases = readReference();
  ASSERT_FALSE(cases.empty()) << "quest_reference.txt was not found or is empty";
  for (size_t c = 0; c < cases.size(); c++) {
    const ReferenceCase& r = cases[c];
    SCOPED_TRACE("case " + std::to_string(c) + ", answers " + r.answers);
    ASSERT_EQ(r.intensities.size(), r.answers.size());
    Quest q(r.settings);
    for (size_t t = 0; t < r.answers.size(); t++) {
      if (!r.given) {
        EXPECT_NEAR(q.quantile(), r.intensities[t], kTolerance) << "trial " << t;
      }
      q.update(r.intensities[t], r.answers[t] == '1');
    }
    EXPECT_EQ(q.trials(), static_cast<int>(r.answers.size()));
    EXPECT_NEAR(q.mean(), r.mean, kTolerance);
    EXPECT_NEAR(q.sd(), r.sd, kTolerance);
    EXPECT_NEAR(q.mode(), r.mode, kTolerance);
    for (const auto& [order, value] : r.quantiles) EXPECT_NEAR(q.quantile(order), value, kTolerance) << order;
  }
}

// King-Smith's order for the usual settings, and the prior alone: centred on the guess.
TEST(Quest, BeforeAnyTrial) {
  Quest q(Quest::Settings{-1.25, 0.5});
  EXPECT_EQ(q.trials(), 0);
  EXPECT_NEAR(q.mean(), -1.25, 1e-12);
  EXPECT_NEAR(q.mode(), -1.25, 1e-12);
  // The cumulative sum counts each cell at its own point: the median of the symmetric prior
  // lies half a cell (grain 0.01) below its centre.
  EXPECT_NEAR(q.quantile(0.5), -1.25 - 0.005, 1e-9);
  EXPECT_NEAR(q.sd(), 0.5, 1e-4);  // a Gaussian sampled on a grid of 0.01
  EXPECT_GT(q.quantileOrder(), 0.5);
  EXPECT_LT(q.quantileOrder(), 1);
  EXPECT_NEAR(q.quantile(0), -1.25 - 2.5, 1e-12);
  EXPECT_NEAR(q.quantile(1), -1.25 + 2.5, 1e-12);
}

// The prior's mean and SD have no defaults: a forgotten one is refused, not read as garbage.
TEST(Quest, UnsetGuessOrSdIsRefused) {
  Quest::Settings noGuess;
  noGuess.guessSd = 1;
  Quest::Settings noSd;
  noSd.guess = 0;
  const std::pair<Quest::Settings, const char*> cases[] = {{noGuess, "guess is nan"}, {noSd, "guessSd is nan"}};
  for (const auto& c : cases) {
    try {
      Quest q(c.first);
      ADD_FAILURE() << "accepted: " << c.second;
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "ARGUMENT ERROR");
      EXPECT_NE(e.message().find(c.second), std::string::npos) << e.message();
    }
  }
}

TEST(Quest, RefusedSettingsAndTrials) {
  auto settings = [](auto change) {
    Quest::Settings s{0, 1};
    change(s);
    return s;
  };
  struct Case {
    Quest::Settings settings;
    const char* named;  // what the message names
  } cases[] = {
      {settings([](Quest::Settings& s) { s.gamma = 0.82; }), "gamma 0.82 is not below pThreshold 0.82"},
      {settings([](Quest::Settings& s) { s.gamma = 0.9; }), "gamma 0.9"},
      {settings([](Quest::Settings& s) { s.pThreshold = 0.995; }), "pThreshold 0.995"},
      {settings([](Quest::Settings& s) { s.pThreshold = 1.2; }), "pThreshold 1.2"},
      {settings([](Quest::Settings& s) { s.guessSd = 0; }), "guessSd is 0"},
      {settings([](Quest::Settings& s) { s.guessSd = -1; }), "guessSd is -1"},
      {settings([](Quest::Settings& s) { s.grain = 0; }), "grain is 0"},
      {settings([](Quest::Settings& s) { s.range = -5; }), "range is -5"},
      {settings([](Quest::Settings& s) { s.range = NAN; }), "range is nan"},
      {settings([](Quest::Settings& s) { s.guess = INFINITY; }), "guess is inf"},
      {settings([](Quest::Settings& s) { s.beta = 0; }), "beta is 0"},
  };
  for (const Case& c : cases) {
    try {
      Quest q(c.settings);
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(Quest));
      EXPECT_EQ(e.title(), "ARGUMENT ERROR");
      EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
    }
  }
  Quest q(Quest::Settings{0, 1});
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_THROW(q.update(bad, true), Exception);
  }
  for (double order : {-0.1, 1.5, double(NAN)}) {
    EXPECT_THROW(q.quantile(order), Exception);
  }
  EXPECT_EQ(q.trials(), 0);
  EXPECT_NEAR(q.mean(), 0, 1e-12);
}
