// oculomata-gabor-detection end to end: the first screen's Gabor against the grating's
// formula, before and after an orientation change from the console; then trials answered
// by an observer that reads the screen (the interval whose patch departs more from the
// grey), checked against the program's own line for each trial; escape prints QUEST's
// threshold.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "example_support.h"

using namespace ExampleTest;

namespace {

const int kCx = 512, kCy = 384, kMeanGrey = 128;

int grey(const ScreenShot& s, int x, int y) {
  const Rgb& p = s.at(x, y);
  return (p.r == p.g && p.g == p.b) ? p.r : -1;
}

bool nearFixation(int dx, int dy) { return std::abs(dx) <= 4 && std::abs(dy) <= 4; }

// Pixels of the first screen's Gabor (contrast 1, cosine phase, sigma 16, a patch of 96)
// more than one level from the formula over the grey, for this frequency and orientation.
int offFormula(const ScreenShot& s, double frequency, double orientation) {
  const double th = orientation * M_PI / 180, sigma = 16;
  int off = 0;
  for (int dy = -48; dy < 48; ++dy)
    for (int dx = -48; dx < 48; ++dx) {
      if (nearFixation(dx, dy)) continue;
      const double u = dx * std::cos(th) - dy * std::sin(th);
      const double m = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
      const double want = kMeanGrey * (1 + m * std::sin(2 * M_PI * (frequency * u + 0.25)));
      if (std::abs(grey(s, kCx + dx, kCy + dy) - want) > 1.5) ++off;
    }
  return off;
}

// The largest departure from the grey around the fixation.
int departure(const ScreenShot& s) {
  int most = 0;
  for (int dy = -48; dy < 48; ++dy)
    for (int dx = -48; dx < 48; ++dx)
      if (!nearFixation(dx, dy)) most = std::max(most, std::abs(s.at(kCx + dx, kCy + dy).r - kMeanGrey));
  return most;
}

// The fixation's colour: 'w' white, 'k' black, 'y' yellow, '?' other.
char fixation(const ScreenShot& s) {
  const Rgb& p = s.at(kCx, kCy);
  if (p.r == 255 && p.g == 255 && p.b == 255) return 'w';
  if (p.r == 0 && p.g == 0 && p.b == 0) return 'k';
  if (p.r == 255 && p.g == 255 && p.b == 0) return 'y';
  return '?';
}

// The output's line for a trial, "" until it comes.
std::string trialLine(const std::string& output, int trial) {
  std::istringstream in(output);
  const std::string head = "trial " + std::to_string(trial) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(head, 0) == 0) return line;
  return "";
}

using GaborDetectionTest = ExampleProgramTest;

TEST_F(GaborDetectionTest, TheConsoleTunesTheGaborAndTrialsFollowWhatTheScreenShowed) {
  ProgramRun run(OCULOMATA_GABOR_DETECTION);
  ASSERT_TRUE(run.started());
  ScreenShot s = waitForScreen([](const ScreenShot& sh) { return offFormula(sh, 0.05, 45) == 0; }, 20);
  ASSERT_EQ(offFormula(s, 0.05, 45), 0) << run.output();

  // Down twice selects "Orientation (deg)"; right turns it by 15 degrees.
  ASSERT_TRUE(VantorelTest::tapKey("Down"));
  pause(0.3);
  ASSERT_TRUE(VantorelTest::tapKey("Down"));
  pause(0.3);
  ASSERT_TRUE(VantorelTest::tapKey("Right"));
  s = waitForScreen([](const ScreenShot& sh) { return offFormula(sh, 0.05, 60) == 0; }, 10);
  EXPECT_EQ(offFormula(s, 0.05, 60), 0);
  EXPECT_GT(offFormula(s, 0.05, 45), 100) << "the orientation did not change";

  ASSERT_TRUE(VantorelTest::tapKey("space"));
  const int kTrials = 8;
  for (int trial = 1; trial <= kTrials; ++trial) {
    // Watch both intervals (the fixation black) until the fixation asks for the answer.
    int seen[3] = {0, 0, 0}, interval = 0;
    char last = '?';
    waitForScreen(
        [&](const ScreenShot& sh) {
          const char now = fixation(sh);
          if (now == 'k' && last != 'k') ++interval;
          if (now == 'k' && interval <= 2) seen[interval] = std::max(seen[interval], departure(sh));
          if (now != '?') last = now;
          return now == 'y' && interval == 2;
        },
        30);
    ASSERT_EQ(interval, 2) << "trial " << trial << "\n" << run.output();
    const int answer = seen[2] > seen[1] ? 2 : 1;
    ASSERT_TRUE(VantorelTest::tapKey(std::to_string(answer)));
    std::string line;
    for (int k = 0; k < 1000 && line.empty(); ++k, pause(0.01)) line = trialLine(run.output(), trial);
    int target = 0, printedAnswer = 0;
    double logContrast = 0;
    char verdict[16] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "trial %*d: interval %d, log10 contrast %lf, answer %d, %15s", &target,
                          &logContrast, &printedAnswer, verdict),
              4)
        << line;
    EXPECT_EQ(printedAnswer, answer) << line;
    EXPECT_EQ(std::string(verdict), answer == target ? "correct" : "wrong") << line;
    // The patch was in the interval that showed it, and only there, at the contrast printed.
    const double amplitude = kMeanGrey * std::pow(10.0, logContrast);
    EXPECT_EQ(seen[3 - target], 0) << line;
    EXPECT_LE(seen[target], amplitude + 1) << line;
    EXPECT_GE(seen[target], 0.9 * amplitude - 1) << line;
  }
  ASSERT_TRUE(VantorelTest::tapKey("Escape"));
  ASSERT_TRUE(run.waitEnd(kEndSeconds + 2)) << run.output();
  EXPECT_EQ(run.status(), 0) << run.output();
  EXPECT_NE(run.output().find("(QUEST mean +- SD, " + std::to_string(kTrials) + " trials)"), std::string::npos)
      << run.output();
}

}  // namespace
