// Calibrations: the fit finds the parameters of simulated readings, luminance and inverse
// undo each other for each kind of data, files keep everything, and bad input is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/exception.h"
#include "luminance/calibration.h"

using Oculomata::Calibration;

namespace {

const Calibration::Channel kChannels[] = {Calibration::RED, Calibration::GREEN, Calibration::BLUE};

// n evenly spaced levels from 0 to 1 with both ends included: ramp(17) steps by 1/16. n must be at
// least 2, since n = 1 divides zero by zero and gives NaN.
std::vector<double> ramp(int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<double>(i) / (n - 1));
  return v;
}

// The gain k sits inside the power, so full level gives a + k^gamma, not a + k. For {0.5, 5.0,
// 2.2} that is about 35.0.
double modelAt(const Calibration::Model& m, double v) { return m.a + std::pow(m.k * v, m.gamma); }

// One row per channel in the order red, green, blue. Each row starts at the same 0.5, the screen's
// black, which the white and weight expectations below build on.
Calibration measuredExample() {
  const std::vector<double> levels = {0, 0.25, 0.5, 0.75, 1};
  return Calibration::measured(levels, {{{0.5, 2, 8, 18, 30}, {0.5, 6, 25, 55, 90}, {0.5, 1, 3, 5, 9}}});
}

// The rows hold levels at even steps of luminance between each channel's black (0.4) and its white
// (30, 90, 9). Blue has fewer entries and spans only 0.1 to 0.9, so its inverse cannot reach every
// level.
Calibration tableExample() {
  return Calibration::inverseTable({{{0, 0.5, 0.7, 1}, {0, 0.6, 0.8, 1}, {0.1, 0.4, 0.9}}}, {{0.4, 0.4, 0.4}},
                                   {{30, 90, 9}});
}

Calibration modelExample() {
  return Calibration::model({{{0.4, 5.5, 2.2}, {0.4, 9.2, 2.3}, {0.4, 3.0, 2.05}}});
}

}  // namespace

TEST(Calibration, FitFindsTheModelOfSimulatedReadings) {
  const Calibration::Model cases[] = {{0.5, 5.0, 2.2}, {0.0, 9.0, 1.8}, {2.0, 3.0, 2.6}, {0.1, 12.0, 1.0}};
  for (const auto& truth : cases) {
    std::vector<double> levels = ramp(17), L;
    for (double v : levels) L.push_back(modelAt(truth, v));
    const Calibration::Model m = Calibration::fit(levels, L);
    EXPECT_NEAR(m.a, truth.a, 1e-3);
    EXPECT_NEAR(m.k, truth.k, 1e-3);
    EXPECT_NEAR(m.gamma, truth.gamma, 1e-3);
  }
}

TEST(Calibration, FitOfNoisyReadingsStaysClose) {
  const Calibration::Model truth{0.3, 10.0, 2.2};
  std::vector<double> levels = ramp(33), L;
  // The noise repeats as factors 0.998, 1 and 1.002, so every run sees the same readings. The cast
  // to int comes before the subtraction because the unsigned 0 - 1 would wrap to a huge number.
  for (size_t i = 0; i < levels.size(); ++i) L.push_back(modelAt(truth, levels[i]) * (1 + (static_cast<int>(i % 3) - 1) * 0.002));
  const Calibration::Model m = Calibration::fit(levels, L);
  EXPECT_NEAR(m.gamma, truth.gamma, 0.02);
  EXPECT_NEAR(m.k, truth.k, 0.05);
}

TEST(Calibration, InverseUndoesLuminanceForEveryKind) {
  for (const Calibration& c : {measuredExample(), tableExample(), modelExample(), Calibration()})
    for (Calibration::Channel ch : kChannels)
      for (int i = 0; i <= 1000; ++i) {
        const double v = i / 1000.0;
        // An inverse table may reach only part of the levels.
        if (v < c.inverse(c.channelBlack(ch), ch) || v > c.inverse(c.channelWhite(ch), ch)) continue;
        // The error is measured in levels, not luminance, so one tolerance suits channels of very
        // different brightness.
        EXPECT_NEAR(c.inverse(c.luminance(v, ch), ch), v, 1e-9) << "kind " << c.kind(ch) << " v " << v;
      }
}

TEST(Calibration, LuminanceFollowsTheData) {
  const Calibration m = measuredExample();
  EXPECT_DOUBLE_EQ(m.luminance(0.5, Calibration::GREEN), 25);
  EXPECT_DOUBLE_EQ(m.luminance(0.375, Calibration::RED), 5);  // halfway between 2 and 8
  const Calibration t = tableExample();
  // The table's middle entries are a third and two thirds of the way from black to white.
  EXPECT_NEAR(t.luminance(0.5, Calibration::RED), 0.4 + (30 - 0.4) / 3, 1e-12);
  // Two thirds of the way from 0.4 to 90 is about 60.13, which falls on green's third entry, 0.8.
  EXPECT_NEAR(t.inverse(0.4 + (90 - 0.4) * 2 / 3, Calibration::GREEN), 0.8, 1e-12);
  const Calibration g = modelExample();
  EXPECT_NEAR(g.luminance(0.5, Calibration::RED), 0.4 + std::pow(2.75, 2.2), 1e-12);
  // The fraction of the range: for the model L = a + (k·v)^γ that is f^(1/γ).
  EXPECT_NEAR(g.fraction(0.5, Calibration::GREEN), std::pow(0.5, 1 / 2.3), 1e-12);
  // Out of range asks clamp; NaN gives black.
  EXPECT_EQ(g.inverse(-5, Calibration::RED), 0);
  EXPECT_EQ(g.inverse(1e9, Calibration::RED), 1);
  EXPECT_EQ(g.fraction(NAN, Calibration::RED), 0);
}

TEST(Calibration, BlackWhiteAndWeightsComeFromTheMeasurement) {
  const Calibration m = measuredExample();
  EXPECT_DOUBLE_EQ(m.blackLuminance(), 0.5);
  // Black counts once, and each channel adds only its rise above it: 30 - 0.5, 90 - 0.5 and 9 -
  // 0.5. That makes 128, where summing the three whites would give 129.
  EXPECT_DOUBLE_EQ(m.whiteLuminance(), 0.5 + 29.5 + 89.5 + 8.5);
  const auto w = m.weights();
  // A weight is the channel's share of the total rise, 29.5 + 89.5 + 8.5 = 127.5, so the three add
  // up to 1.
  EXPECT_NEAR(w[0], 29.5 / 127.5, 1e-12);
  EXPECT_NEAR(w[1], 89.5 / 127.5, 1e-12);
  EXPECT_NEAR(w[2], 8.5 / 127.5, 1e-12);
  const auto rec709 = Calibration().weights();
  EXPECT_DOUBLE_EQ(rec709[0], 0.2126);
  EXPECT_DOUBLE_EQ(rec709[1], 0.7152);
  EXPECT_DOUBLE_EQ(rec709[2], 0.0722);
}

TEST(Calibration, FilesKeepEverything) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/calibration-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string path = std::string(folder) + "/screen.json";
  // Taken by value because the loop edits each calibration. All three save to the same path, so
  // each save after the first must replace the file already there.
  for (Calibration c : {measuredExample(), tableExample(), modelExample()}) {
    // The quotation marks must be escaped in the JSON and come back unchanged.
    c.display = "Lab 2 \"left\" monitor";
    c.date = "2024-05-06T10:11:12Z";
    c.meter = "Simulated meter";
    // These differ from the weights the data would give, so a load that worked them out afresh
    // would fail the comparison below.
    c.setWeights({{0.3, 0.6, 0.1}});
    c.save(path);
    const Calibration back = Calibration::load(path);
    EXPECT_EQ(back.display, c.display);
    EXPECT_EQ(back.date, c.date);
    EXPECT_EQ(back.meter, c.meter);
    EXPECT_EQ(back.weights(), c.weights());
    EXPECT_EQ(back.toJson(), c.toJson());
    // Compared exactly, without a tolerance: the numbers must survive being written as text and
    // read back.
    for (Calibration::Channel ch : kChannels)
      for (double v : {0.0, 0.1, 0.33, 0.5, 0.9, 1.0}) EXPECT_EQ(back.luminance(v, ch), c.luminance(v, ch));
  }
  // The file goes first, as rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder);
}

TEST(Calibration, BadInputIsRefusedWithItsReason) {
  struct Case {
    const char* json;
    const char* says;
  };
  // Each case gets further than the one before: broken syntax, wrong format, no channels, a
  // missing channel, then values out of range or order. In the last two only red is bad, so the
  // refusal can come from nothing else.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"{\"format\": \"other\"}", "not a calibration file"},
      {"{\"format\": \"oculomata-calibration\"}", "no \"channels\""},
      {"{\"format\": \"oculomata-calibration\", \"channels\": {\"red\": {\"kind\": \"model\", \"a\": 0, \"k\": 1, "
       "\"gamma\": 2}}}",
       "no \"green\" channel"},
      {"{\"format\": \"oculomata-calibration\", \"channels\": {"
       "\"red\": {\"kind\": \"model\", \"a\": 0, \"k\": 1, \"gamma\": -2},"
       "\"green\": {\"kind\": \"model\", \"a\": 0, \"k\": 1, \"gamma\": 2},"
       "\"blue\": {\"kind\": \"model\", \"a\": 0, \"k\": 1, \"gamma\": 2}}}",
       "gamma above 0"},
      {"{\"format\": \"oculomata-calibration\", \"channels\": {"
       "\"red\": {\"kind\": \"measured\", \"levels\": [0, 1], \"luminances\": [3, 1]},"
       "\"green\": {\"kind\": \"measured\", \"levels\": [0, 1], \"luminances\": [0, 1]},"
       "\"blue\": {\"kind\": \"measured\", \"levels\": [0, 1], \"luminances\": [0, 1]}}}",
       "must rise strictly"},
  };
  for (const Case& c : cases) {
    try {
      Calibration::parse(c.json, "test.json");
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const Oculomata::Exception& e) {
      EXPECT_EQ(e.title(), "CALIBRATION ERROR");
      // The name passed to parse has to appear in the message, so a user can tell which file was
      // refused.
      EXPECT_NE(e.message().find("test.json"), std::string::npos) << e.message();
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
  }
  EXPECT_THROW(Calibration::load("/nonexistent/calibration.json"), Oculomata::Exception);
  // Two readings cannot settle three unknowns, a, k and gamma.
  EXPECT_THROW(Calibration::fit({0, 1}, {0, 1}), Oculomata::Exception);
  // The luminances rise properly; only the repeated level 0.5 is wrong.
  EXPECT_THROW(Calibration::measured({0, 0.5, 0.5, 1}, {{{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}}),
               Oculomata::Exception);
}
