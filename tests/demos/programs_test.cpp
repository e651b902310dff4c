// The three programs end to end, each on the test's own virtual X server: what they show,
// how the console keys change it, and how they end.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "program_run.h"
#include "screen_grab.h"
#include "support/virtual_x.h"

using namespace VantorelTest;

namespace {

// How soon a program must end after escape. Built with sanitizers, the leak check and
// the runtime's own teardown at exit take seconds of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kEndSeconds = 6.0;
#else
constexpr double kEndSeconds = 1.0;
#endif

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kYellow{255, 255, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

// Grabs the screen until pred accepts it or the time is up; returns the last shot.
ScreenShot waitForScreen(const std::function<bool(const ScreenShot&)>& pred, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  ScreenShot s;
  do {
    s = grabScreen();
    if (s.ok() && pred(s)) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < until);
  return s;
}

void pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool fixationShown(const ScreenShot& s) {
  for (int y = 382; y <= 386; ++y) {
    for (int x = 510; x <= 514; ++x) {
      if (!(s.at(x, y) == kWhite)) return false;
    }
  }
  return s.at(509, 384) == kBlack && s.at(515, 384) == kBlack && s.at(512, 381) == kBlack &&
         s.at(512, 387) == kBlack;
}

// A row of bars as the screen shows it between x0 and x1: each run must be one colour.
struct Bar {
  int start, width;
  Rgb colour;
};
std::vector<Bar> barsOnRow(const ScreenShot& s, int y, int x0, int x1) {
  std::vector<Bar> bars;
  for (auto run : s.runs(y, x0, x1)) bars.push_back({run.first, run.second, s.at(run.first, y)});
  return bars;
}

// Bars of one width and spacing, alternating between the two colours.
void expectRegularRow(const std::vector<Bar>& bars, int width, int spacing, const Rgb& a,
                      const Rgb& b, const char* what) {
  for (size_t k = 0; k < bars.size(); ++k) {
    EXPECT_EQ(bars[k].width, width) << what << " bar " << k << " at " << bars[k].start;
    const bool isA = bars[k].colour == a;
    EXPECT_TRUE(isA || bars[k].colour == b) << what << " bar " << k;
    if (k > 0) {
      EXPECT_EQ(bars[k].start - bars[k - 1].start, spacing) << what << " bar " << k;
      if (!(a == b)) {
        EXPECT_FALSE(bars[k].colour == bars[k - 1].colour) << what << " bar " << k;
      }
    }
  }
}

// Which console item is drawn in opaque white; every other item must be at half
// brightness. -1 when that is not what the screen shows.
int activeConsoleItem(const ScreenShot& s, int items) {
  int active = -1;
  for (int k = 0; k < items; ++k) {
    const int top = 50 * k;
    const int label = s.brightest(30, top + 22, 120, top + 30);
    const int value = s.brightest(178, top + 14, 186, top + 30);
    if (label >= 250 && value >= 250) {
      if (active >= 0) return -1;
      active = k;
    } else if (label < 120 || label > 136 || value < 120 || value > 136) {
      return -1;
    }
  }
  // Nothing below the last item.
  if (s.brightest(0, 50 * items, 199, 50 * items + 40) != 0) return -1;
  return active;
}

// Presses the arrow once and waits until the console shows item `index` active.
bool selectItem(int index, int items, const char* key = "Down") {
  if (!tapKey(key)) return false;
  const ScreenShot s = waitForScreen(
      [&](const ScreenShot& sh) { return activeConsoleItem(sh, items) == index; }, 5);
  return activeConsoleItem(s, items) == index;
}

class ProgramsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
  }
  OculomataTest::VirtualX x_;
};

// Ambiguous motion with ratio 1 (R 2): rows at 384 -+ 80, bars W wide, 2W apart.
void expectAmbRows(const ScreenShot& s, int W) {
  const int R = 2;
  const int L = 600 - 600 % (2 * R * W);
  const int N = L / (R * W);
  const int left = 512 - L / 2;
  for (int y : {304, 464}) {
    const std::vector<Bar> bars = barsOnRow(s, y, 200, 830);
    ASSERT_EQ(static_cast<int>(bars.size()), N) << "row " << y << " W " << W;
    expectRegularRow(bars, W, R * W, kRed, kGreen, y == 304 ? "upper" : "lower");
    // The first bar's centre lies within one spacing of the left end.
    EXPECT_GE(bars[0].start, left - W / 2 - 1);
    EXPECT_LE(bars[0].start, left + R * W);
    // The rows are 40 pixels tall: rows y - 20 to y + 19 (centre between two rows).
    EXPECT_TRUE(s.at(bars[0].start, y - 19) == bars[0].colour);
    EXPECT_TRUE(s.at(bars[0].start, y + 19) == bars[0].colour);
    EXPECT_TRUE(s.at(bars[0].start, y - 22) == kBlack);
    EXPECT_TRUE(s.at(bars[0].start, y + 22) == kBlack);
  }
}

TEST_F(ProgramsTest, VantorelShowsTheDemoFollowsTheConsoleAndEndsOnEscape) {
  ProgramRun run(VANTOREL);
  ASSERT_TRUE(run.started());
  auto barsShown = [](const ScreenShot& s) {
    return fixationShown(s) && !s.runs(304, 200, 830).empty() && !s.runs(464, 200, 830).empty();
  };
  ScreenShot s = waitForScreen(barsShown, 20);
  ASSERT_TRUE(barsShown(s)) << run.output();
  expectAmbRows(s, 6);
  EXPECT_EQ(activeConsoleItem(s, 6), 0);

  // Down selects "Bar Width"; right steps it from 6 to 7: 42 bars per row, 14 apart.
  ASSERT_TRUE(selectItem(1, 6));
  ASSERT_TRUE(tapKey("Right"));
  s = waitForScreen(
      [](const ScreenShot& sh) { return fixationShown(sh) && sh.runs(304, 200, 830).size() == 42; },
      5);
  expectAmbRows(s, 7);

  // Up from the first item wraps to "Green luminance"; left lowers it to 0.95.
  ASSERT_TRUE(selectItem(0, 6, "Up"));
  ASSERT_TRUE(selectItem(5, 6, "Up"));
  ASSERT_TRUE(tapKey("Left"));
  s = waitForScreen(
      [](const ScreenShot& sh) {
        const auto bars = barsOnRow(sh, 304, 200, 830);
        for (const Bar& b : bars) {
          if (b.colour.g > 0 && b.colour.g < 255 && b.colour.r == 0) return true;
        }
        return false;
      },
      5);
  bool dimGreen = false;
  for (const Bar& b : barsOnRow(s, 304, 200, 830)) {
    if (b.colour.r == 0 && b.colour.g > 230 && b.colour.g < 255) dimGreen = true;
  }
  EXPECT_TRUE(dimGreen);

  ASSERT_TRUE(tapKey("Escape"));
  ASSERT_TRUE(run.waitEnd(kEndSeconds)) << "still running " << kEndSeconds << " s after escape";
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(), "");
}

TEST_F(ProgramsTest, SegmentationShowsMaskedDriftAndItsTemporalFrequency) {
  ProgramRun run(VANTOREL_SEG);
  ASSERT_TRUE(run.started());
  // Interval 2, width 10: bars 20 apart between masks 232 wide; rows at 384 -+ 40.
  auto drifting = [](const ScreenShot& s) {
    return fixationShown(s) && s.runs(344, 0, 1024).size() >= 26;
  };
  ScreenShot s = waitForScreen(drifting, 20);
  ASSERT_TRUE(drifting(s)) << run.output();
  struct Setting {
    int interval, spacing, maskWidth;
    bool middleSegment;  // the frequency's last digit: 5 has a middle bar, 0 has none
  };
  auto check = [&](const ScreenShot& sh, const Setting& st) {
    for (int y : {344, 424}) {
      EXPECT_EQ(sh.brightest(0, y, st.maskWidth - 1, y), 0) << "left mask, row " << y;
      EXPECT_EQ(sh.brightest(1024 - st.maskWidth + 1, y, 1023, y), 0) << "right mask, row " << y;
      std::vector<Bar> bars = barsOnRow(sh, y, 0, 1024);
      // Bars cut by a mask edge are not whole; the others are.
      if (!bars.empty() && bars.front().start <= st.maskWidth + 2) bars.erase(bars.begin());
      if (!bars.empty() && bars.back().start + bars.back().width >= 1024 - st.maskWidth - 2) {
        bars.pop_back();
      }
      EXPECT_GE(static_cast<int>(bars.size()), (1024 - 2 * st.maskWidth) / st.spacing - 2);
      expectRegularRow(bars, 10, st.spacing, kRed, kGreen, "segmentation");
    }
    // The frequency's two digits in cells from 296 and 308, standing on row 80, white.
    EXPECT_EQ(sh.brightest(296, 64, 316, 80), 255);
    EXPECT_EQ(sh.brightest(320, 60, 360, 84), 0);
    EXPECT_EQ(sh.brightest(309, 72, 316, 72) > 0, st.middleSegment);
  };
  check(s, {2, 20, 232, true});
  EXPECT_EQ(activeConsoleItem(s, 6), 0);

  // "Bar Interval" 3: bars 30 apart, masks 272 wide, 10 Hz. (Right is handled before
  // Down within one flip, so wait for the move before stepping.)
  ASSERT_TRUE(selectItem(1, 6));
  ASSERT_TRUE(tapKey("Right"));
  s = waitForScreen(
      [](const ScreenShot& sh) {
        const auto bars = sh.runs(344, 300, 700);
        return fixationShown(sh) && bars.size() >= 3 && bars[2].first - bars[1].first == 30;
      },
      5);
  check(s, {3, 30, 272, false});
  EXPECT_EQ(activeConsoleItem(s, 6), 1);

  ASSERT_TRUE(tapKey("Escape"));
  ASSERT_TRUE(run.waitEnd(kEndSeconds));
  EXPECT_EQ(run.status(), 0);
}

TEST_F(ProgramsTest, MixedMotionRunsContinuouslyAndThenATrialOnSpace) {
  ProgramRun run(VANTOREL_MIX);
  ASSERT_TRUE(run.started());
  // Mode 0, type 1: four bars 5 wide and 125 apart per row, rows at 384 -+ 120.
  auto running = [](const ScreenShot& s) {
    return fixationShown(s) && s.runs(264, 200, 830).size() == 4 && s.runs(504, 200, 830).size() == 4;
  };
  ScreenShot s = waitForScreen(running, 20);
  ASSERT_TRUE(running(s)) << run.output();
  for (int y : {264, 504}) expectRegularRow(barsOnRow(s, y, 200, 830), 5, 125, kRed, kGreen, "mix");
  EXPECT_EQ(activeConsoleItem(s, 8), 0);

  // "Mode" 1: blank frames without the fixation until space is pressed.
  ASSERT_TRUE(selectItem(1, 8));
  ASSERT_TRUE(tapKey("Right"));
  auto blank = [](const ScreenShot& sh) {
    return sh.at(512, 384) == kBlack && sh.runs(264, 200, 830).empty() && activeConsoleItem(sh, 8) == 1;
  };
  s = waitForScreen(blank, 5);
  ASSERT_TRUE(blank(s));
  pause(0.3);
  EXPECT_TRUE(blank(grabScreen()));

  // Space starts a trial: three seconds of yellow bars at step 0 with the fixation.
  ASSERT_TRUE(tapKey("space"));
  auto yellow = [](const ScreenShot& sh) {
    const auto bars = barsOnRow(sh, 264, 200, 830);
    return fixationShown(sh) && bars.size() == 4 && bars[0].colour == kYellow;
  };
  s = waitForScreen(yellow, 5);
  ASSERT_TRUE(yellow(s));
  expectRegularRow(barsOnRow(s, 264, 200, 830), 5, 125, kYellow, kYellow, "phase 1");
  const auto first = barsOnRow(s, 264, 200, 830);
  EXPECT_NEAR(first[0].start, 262 - 2, 1);  // centred on the left end

  // Escape does not cut the trial short: it ends after the trial's closing frame.
  ASSERT_TRUE(tapKey("Escape"));
  pause(1.0);
  EXPECT_TRUE(run.running()) << "the trial was cut short";
  // 272 frames at 60 Hz; a loaded machine misses frames, so allow for a slower trial.
  ASSERT_TRUE(run.waitEnd(40.0));
  EXPECT_EQ(run.status(), 0);
}

TEST_F(ProgramsTest, MixedMotionSpacePressedInModeZeroStartsATrialOnTheSwitch) {
  ProgramRun run(VANTOREL_MIX);
  ASSERT_TRUE(run.started());
  auto running = [](const ScreenShot& s) { return fixationShown(s) && activeConsoleItem(s, 8) == 0; };
  ASSERT_TRUE(running(waitForScreen(running, 20))) << run.output();
  // Mode 0 does not ask for the space bar, so its press stays latched.
  ASSERT_TRUE(tapKey("space"));
  pause(0.3);
  ASSERT_TRUE(selectItem(1, 8));
  ASSERT_TRUE(tapKey("Right"));
  auto yellow = [](const ScreenShot& sh) {
    const auto bars = barsOnRow(sh, 264, 200, 830);
    return bars.size() == 4 && bars[0].colour == kYellow;
  };
  EXPECT_TRUE(yellow(waitForScreen(yellow, 5)));
  ASSERT_TRUE(tapKey("Escape"));
  ASSERT_TRUE(run.waitEnd(40.0));
  EXPECT_EQ(run.status(), 0);
}

TEST(ProgramsErrorTest, DisplayModeThatIsNotAvailableIsReportedWithStatusOne) {
  OculomataTest::VirtualX x(800, 600, 24);
  if (!x.ok()) GTEST_SKIP() << x.error();
  ProgramRun run(VANTOREL);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitEnd(20.0));
  EXPECT_EQ(run.status(), 1);
  const std::string out = run.output();
  EXPECT_NE(out.find("[API Error] Specified display mode was not available."), std::string::npos)
      << out;
  EXPECT_EQ(out.back(), '\n');
}

}  // namespace
