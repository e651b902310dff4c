// The contrast-threshold example driven end to end by a simulated observer. The observer
// reads the screen: it finds the side of the patch and measures its contrast from the pixels'
// luminance with a template of the patch. Above a known threshold it answers correctly; below it, it is right and wrong in
// turn (a fixed coin), and where it sees nothing it answers Left. QUEST's estimate must land
// within 0.2 log units of the threshold, and the data files must be complete; the same on
// the pseudo-grey output, whose frames are encoded at the flip, through a calibration file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "experiment/conditions.h"
#include "luminance/calibration.h"
#include "session_support.h"
#include "support/virtual_x.h"

namespace {

constexpr int kTrials = 40;

struct Observer {
  ::Display* d = XOpenDisplay(nullptr);
  ~Observer() {
    if (d) XCloseDisplay(d);
  }
  // The luminances (Rec. 709, 0 to 255) of a square of side 2r + 1 around (x, y).
  std::vector<double> grab(int x, int y, int r) {
    std::vector<double> v;
    XImage* im = XGetImage(d, DefaultRootWindow(d), x - r, y - r, 2 * r + 1, 2 * r + 1, AllPlanes, ZPixmap);
    if (!im) return v;
    for (int j = 0; j < im->height; ++j)
      for (int i = 0; i < im->width; ++i) {
        const unsigned long p = XGetPixel(im, i, j);
        v.push_back(0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff));
      }
    XDestroyImage(im);
    return v;
  }
  // The fixation's colour: 'w' white (waiting), 'k' black (the answer is due), '?' other.
  char fixation(int cx, int cy) {
    XImage* im = XGetImage(d, DefaultRootWindow(d), cx, cy, 1, 1, AllPlanes, ZPixmap);
    if (!im) return '?';
    const unsigned long p = XGetPixel(im, 0, 0);
    XDestroyImage(im);
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (r > 240 && g > 240 && b > 240) return 'w';
    if (r < 20 && g < 20 && b < 20) return 'k';
    return '?';
  }
  // The patch's contrast at (x, y), read as an ideal observer reads it: the grating × window
  // template the example draws (a 16-pixel sine in a Gaussian window of SD 24), matched to
  // the luminance by least squares, in units of the mid-grey (127.5). Its sign is the phase.
  double contrast(int x, int y) {
    const std::vector<double> v = grab(x, y, 64);
    if (v.empty()) return 0;
    const double background = v.front();  // a corner: the window is ~0 there
    double dot = 0, norm = 0;
    for (int dy = -64, i = 0; dy <= 64; ++dy)
      for (int dx = -64; dx <= 64; ++dx, ++i) {
        const double p = std::sin(2 * M_PI * dx / 16) * std::exp(-(dx * dx + dy * dy) / (2.0 * 24 * 24));
        dot += (v[static_cast<size_t>(i)] - background) * p;
        norm += p * p;
      }
    return std::abs(dot / norm) / 127.5;
  }
  void tap(KeySym k) {
    const KeyCode c = XKeysymToKeycode(d, k);
    XTestFakeKeyEvent(d, c, True, 0);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeKeyEvent(d, c, False, 0);
    XSync(d, False);
  }
};

bool waitFor(const std::function<bool()>& done, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}


struct Case {
  const char* output;  // --output
  double threshold;    // the observer's, in log10 contrast
  bool calibrated;     // with --calibration, an identity calibration's file
};

void PrintTo(const Case& c, std::ostream* os) { *os << "--output " << c.output; }

// One session of kTrials on the output, answered by an observer with the threshold.
void observe(const Case& c) {
  SCOPED_TRACE(std::string("--output ") + c.output);
  OculomataTest::VirtualX x;
  ASSERT_TRUE(x.ok()) << x.error();
  SessionTest::TempFolder home;
  std::vector<std::string> args = {"--participant", "sim01", "--output", c.output};
  const std::string calibration = home.path() + "/identity.json";
  if (c.calibrated) {
    Oculomata::Calibration().save(calibration);
    args.insert(args.end(), {"--calibration", calibration});
  }
  SessionTest::Probe program(home.path(), "", args, {}, CONTRAST_THRESHOLD);
  Observer o;
  ASSERT_NE(o.d, nullptr);
  const int cx = 512, cy = 384;
  // The first screen: a white fixation; space starts.
  ASSERT_TRUE(waitFor([&] { return o.fixation(cx, cy) == 'w'; }, 60000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  o.tap(XK_space);

  int belowThreshold = 0, unseen = 0;
  std::vector<double> measured;  // the log contrast the observer read off each patch
  for (int trial = 1; trial <= kTrials; ++trial) {
    // Watch the patches until the fixation asks for the answer.
    double left = 0, right = 0;
    ASSERT_TRUE(waitFor(
        [&] {
          left = std::max(left, o.contrast(cx - 200, cy));
          right = std::max(right, o.contrast(cx + 200, cy));
          return o.fixation(cx, cy) == 'k';
        },
        60000))
        << "trial " << trial;
    const double seen = std::max(left, right);
    const bool rightSide = right > left;
    const double logContrast = seen > 1e-4 ? std::log10(seen) : -99;
    measured.push_back(logContrast);
    KeySym answer;
    if (seen <= 1e-4) {
      ++unseen;
      answer = XK_Left;
    } else if (logContrast > c.threshold) {
      answer = rightSide ? XK_Right : XK_Left;
    } else {
      const bool correct = belowThreshold++ % 2 == 0;
      answer = rightSide == correct ? XK_Right : XK_Left;
    }
    o.tap(answer);
    // The next trial begins when the fixation is white again (or the result shows).
    ASSERT_TRUE(waitFor([&] { return o.fixation(cx, cy) == 'w'; }, 60000)) << "trial " << trial;
  }

  const std::string threshold = program.line();
  const std::string data = program.line();
  const std::string record = program.line();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a human pause: the result shows, then a key
  o.tap(XK_space);
  const int st = program.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;

  double mean = 0, sd = 0;
  ASSERT_EQ(std::sscanf(threshold.c_str(), "Threshold: log10 contrast %lf +- %lf", &mean, &sd), 2) << threshold;
  EXPECT_NEAR(mean, c.threshold, 0.2) << threshold << " (" << unseen << " trials unseen)";

  ASSERT_EQ(data.rfind("Data: ", 0), 0u) << data;
  const std::string csv = data.substr(6);
  EXPECT_NE(csv.find("/data/contrast_threshold_sim01_s1_"), std::string::npos) << csv;
  const Oculomata::Conditions rows = Oculomata::Conditions::load(csv);
  EXPECT_EQ(rows.names(), (std::vector<std::string>{"loops", "trial", "log_contrast", "response", "correct", "rt_ms",
                                                    "onset_ms", "side", "trials.thisRepN", "trials.thisTrialN",
                                                    "trials.thisN", "trials.thisIndex"}));
  ASSERT_EQ(rows.size(), static_cast<size_t>(kTrials));
  int rightSides = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows.text(r, "loops"), "trials");
    EXPECT_EQ(rows.number(r, "trial"), static_cast<double>(r + 1));
    EXPECT_EQ(rows.number(r, "trials.thisN"), static_cast<double>(r));
    EXPECT_EQ(rows.number(r, "correct"), rows.text(r, "side") == rows.text(r, "response") ? 1.0 : 0.0);
    EXPECT_GT(rows.number(r, "rt_ms"), 0.0);
    if (r) {
      EXPECT_GT(rows.number(r, "onset_ms"), rows.number(r - 1, "onset_ms"));
    }
    rightSides += rows.text(r, "side") == "right";
    // The screen shows the contrast drawn, where the output's steps are small beside it.
    const double drawn = rows.number(r, "log_contrast");
    if (drawn > -1.7) {
      EXPECT_NEAR(measured[r], drawn, 0.1) << "trial " << r + 1;
    }
  }
  EXPECT_EQ(rightSides, kTrials / 2);
  const std::string stem = csv.substr(0, csv.size() - 4);
  const auto j = nlohmann::json::parse(SessionTest::readFile(stem + ".json"));
  EXPECT_EQ(j["ending"], "completed");
  EXPECT_EQ(j["rows"], kTrials);
  EXPECT_EQ(j["participant"], "sim01");
  ASSERT_EQ(j["seeds"].size(), 1u);
  EXPECT_EQ(j["meta"]["trials.seed"], j["seeds"][0]);
  EXPECT_EQ(j["meta"]["options"]["trials"], kTrials) << j["meta"]["options"];
  EXPECT_EQ(j["meta"]["options"]["output"], c.output);
  EXPECT_EQ(j["meta"]["options"]["calibration"], c.calibrated ? calibration : "");
  // One frame log row per flip: at least the fixation and the patch of every trial.
  EXPECT_GE(Oculomata::Conditions::load(stem + ".frames.csv").size(), static_cast<size_t>(kTrials * 2));
}

}  // namespace

class ContrastThreshold : public ::testing::TestWithParam<Case> {};

TEST_P(ContrastThreshold, ASimulatedObserverGetsItsThresholdBackAndTheFilesAreComplete) { observe(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Outputs, ContrastThreshold, ::testing::Values(Case{"eight-bit", -1.2, false}, Case{"pseudo-gray", -1.6, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.output) == "eight-bit" ? "EightBit" : "PseudoGray";
                         });
