// OCULOMATA_FRAME_LOG end to end: vantorel, run on the test's own virtual X server and
// ended with escape, writes one row per flip; a log that cannot be written costs one line
// on standard output and nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "screen_grab.h"
#include "support/virtual_x.h"

using namespace VantorelTest;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kEndSeconds = 6.0;
#else
constexpr double kEndSeconds = 2.0;
#endif

// The variable is set only while a program starts, so it reaches that child alone.
class EnvironmentLog {
public:
  explicit EnvironmentLog(const std::string& path) { setenv("OCULOMATA_FRAME_LOG", path.c_str(), 1); }
  ~EnvironmentLog() { unsetenv("OCULOMATA_FRAME_LOG"); }
};

struct Row {
  unsigned long frame;
  int periods;
  double onset, interval;
  int failed;
};

class FrameLogEnvironmentTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
  }
  // Runs vantorel for about `seconds`, then presses escape; true when it ended.
  bool runVantorel(const std::string& logPath, double seconds, ProgramRun*& run) {
    EnvironmentLog env(logPath);
    run = new ProgramRun(VANTOREL);
    if (!run->started()) return false;
    // On a loaded machine start-up alone can take seconds: wait for the demonstration's
    // fixation square before counting the time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      const ScreenShot s = grabScreen();
      if (s.ok() && s.at(s.width / 2, s.height / 2) == Rgb{255, 255, 255}) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return tapKey("Escape") && run->waitEnd(kEndSeconds);
  }
  OculomataTest::VirtualX x_;
};

TEST_F(FrameLogEnvironmentTest, VantorelWritesItsFramesWhenItEnds) {
  const std::string path = std::string(::testing::TempDir()) + "vantorel-frames-" + std::to_string(getpid()) + ".csv";
  std::remove(path.c_str());
  ProgramRun* run = nullptr;
  const bool ended = runVantorel(path, 2.0, run);
  std::unique_ptr<ProgramRun> owner(run);
  ASSERT_TRUE(ended) << "vantorel did not end on escape";
  EXPECT_EQ(run->status(), 0);
  EXPECT_EQ(run->output(), "");

  std::ifstream in(path);
  ASSERT_TRUE(in) << "no log at " << path;
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "frame,periods,onset_ms,interval_ms,failed");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    Row r{};
    ASSERT_EQ(std::sscanf(line.c_str(), "%lu,%d,%lf,%lf,%d", &r.frame, &r.periods, &r.onset, &r.interval, &r.failed), 5)
        << line;
    rows.push_back(r);
  }
  std::remove(path.c_str());
  // From the canvas's first flip on: the two made while opening, then the demo's own (as
  // many as a loaded machine gets through in the time).
  ASSERT_GE(rows.size(), 3u);
  const double T = 1000.0 / 60.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].frame, i + 1) << "every flip is a row";
    EXPECT_EQ(rows[i].periods, 1) << "vantorel flips one period at a time";
    EXPECT_GE(rows[i].failed, 0);
    if (i == 0) continue;
    EXPECT_NEAR(rows[i].interval, rows[i].onset - rows[i - 1].onset, 0.0016) << "row " << i;  // three rounded decimals each
    // Onsets on the virtual retrace's ticks: whole periods apart.
    const double periods = std::round(rows[i].interval / T);
    EXPECT_GE(periods, 1.0) << "row " << i;
    EXPECT_NEAR(rows[i].interval, periods * T, 0.05) << "row " << i;
  }
}

TEST_F(FrameLogEnvironmentTest, AnUnwritableLogIsOneLineAndChangesNothingElse) {
  const std::string path = "/nonexistent-oculomata-folder/frames.csv";
  ProgramRun* run = nullptr;
  const bool ended = runVantorel(path, 1.0, run);
  std::unique_ptr<ProgramRun> owner(run);
  ASSERT_TRUE(ended) << "vantorel did not end on escape";
  EXPECT_EQ(run->status(), 0);
  const std::string out = run->output();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  EXPECT_NE(out.find(path), std::string::npos) << out;
  EXPECT_NE(out.find("frame log"), std::string::npos) << out;
}

}  // namespace
