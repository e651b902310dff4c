// The contrast-threshold example driven end to end by a simulated observer. The observer
// reads the screen: it finds the side of the patch and measures its contrast from the pixels.
// Above a known threshold it answers correctly; below it, it is right and wrong in turn (a
// fixed coin), and where it sees nothing it answers Left. QUEST's estimate must land within
// 0.2 log units of the threshold, and the data files must be complete.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "experiment/conditions.h"
#include "session_support.h"
#include "support/virtual_x.h"

namespace {

constexpr double kThreshold = -1.2;  // log10 contrast
constexpr int kTrials = 40;

struct Observer {
  ::Display* d = XOpenDisplay(nullptr);
  ~Observer() {
    if (d) XCloseDisplay(d);
  }
  // The grey values of a square of side 2r + 1 around (x, y) (the red channel).
  std::vector<int> grab(int x, int y, int r) {
    std::vector<int> v;
    XImage* im = XGetImage(d, DefaultRootWindow(d), x - r, y - r, 2 * r + 1, 2 * r + 1, AllPlanes, ZPixmap);
    if (!im) return v;
    for (int j = 0; j < im->height; ++j)
      for (int i = 0; i < im->width; ++i) v.push_back(static_cast<int>((XGetPixel(im, i, j) >> 16) & 0xff));
    XDestroyImage(im);
    return v;
  }
  // The fixation's colour: 'w' white, 'y' yellow, '?' other.
  char fixation(int cx, int cy) {
    XImage* im = XGetImage(d, DefaultRootWindow(d), cx, cy, 1, 1, AllPlanes, ZPixmap);
    if (!im) return '?';
    const unsigned long p = XGetPixel(im, 0, 0);
    XDestroyImage(im);
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (r > 240 && g > 240 && b > 240) return 'w';
    if (r > 240 && g > 240 && b < 20) return 'y';
    return '?';
  }
  // The largest departure from the background in a patch's square.
  int deviation(int x, int y) {
    const std::vector<int> v = grab(x, y, 64);
    if (v.empty()) return 0;
    const int background = v.front();  // a corner: the window is ~0 there
    int most = 0;
    for (int g : v) most = std::max(most, std::abs(g - background));
    return most;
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

}  // namespace

TEST(ContrastThreshold, ASimulatedObserverGetsItsThresholdBackAndTheFilesAreComplete) {
  OculomataTest::VirtualX x;
  ASSERT_TRUE(x.ok()) << x.error();
  SessionTest::TempFolder home;
  SessionTest::Probe program(home.path(), "", {"--participant", "sim01"}, {}, CONTRAST_THRESHOLD);
  Observer o;
  ASSERT_NE(o.d, nullptr);
  const int cx = 512, cy = 384;
  // The first screen: a white fixation; space starts.
  ASSERT_TRUE(waitFor([&] { return o.fixation(cx, cy) == 'w'; }, 60000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  o.tap(XK_space);

  int belowThreshold = 0, unseen = 0;
  for (int trial = 1; trial <= kTrials; ++trial) {
    // Watch the patches until the fixation asks for the answer.
    int left = 0, right = 0;
    ASSERT_TRUE(waitFor(
        [&] {
          left = std::max(left, o.deviation(cx - 200, cy));
          right = std::max(right, o.deviation(cx + 200, cy));
          return o.fixation(cx, cy) == 'y';
        },
        60000))
        << "trial " << trial;
    const int seen = std::max(left, right);
    const bool rightSide = right > left;
    const double logContrast = seen > 0 ? std::log10(seen / 127.5) : -99;
    KeySym answer;
    if (seen == 0) {
      ++unseen;
      answer = XK_Left;
    } else if (logContrast > kThreshold) {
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
  o.tap(XK_space);
  const int st = program.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;

  double mean = 0, sd = 0;
  ASSERT_EQ(std::sscanf(threshold.c_str(), "Threshold: log10 contrast %lf +- %lf", &mean, &sd), 2) << threshold;
  EXPECT_NEAR(mean, kThreshold, 0.2) << threshold << " (" << unseen << " trials unseen)";

  ASSERT_EQ(data.rfind("Data: ", 0), 0u) << data;
  const std::string csv = data.substr(6);
  EXPECT_NE(csv.find("/data/contrast_threshold_sim01_s1_"), std::string::npos) << csv;
  const Oculomata::Conditions rows = Oculomata::Conditions::load(csv);
  EXPECT_EQ(rows.names(), (std::vector<std::string>{"trial", "side", "log_contrast", "response", "correct", "rt_ms", "onset_ms"}));
  ASSERT_EQ(rows.size(), static_cast<size_t>(kTrials));
  int rightSides = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows.number(r, "trial"), static_cast<double>(r + 1));
    EXPECT_EQ(rows.number(r, "correct"), rows.text(r, "side") == rows.text(r, "response") ? 1.0 : 0.0);
    EXPECT_GT(rows.number(r, "rt_ms"), 0.0);
    if (r) {
      EXPECT_GT(rows.number(r, "onset_ms"), rows.number(r - 1, "onset_ms"));
    }
    rightSides += rows.text(r, "side") == "right";
  }
  EXPECT_EQ(rightSides, kTrials / 2);
  const std::string stem = csv.substr(0, csv.size() - 4);
  const auto j = nlohmann::json::parse(SessionTest::readFile(stem + ".json"));
  EXPECT_EQ(j["ending"], "completed");
  EXPECT_EQ(j["rows"], kTrials);
  EXPECT_EQ(j["participant"], "sim01");
  ASSERT_EQ(j["seeds"].size(), 1u);
  EXPECT_EQ(j["meta"]["side_seed"], std::to_string(j["seeds"][0].get<uint32_t>()));
  EXPECT_EQ(j["variables"]["opening"]["Trials"], kTrials);
  // One frame log row per flip: at least the fixation and the patch of every trial.
  EXPECT_GE(Oculomata::Conditions::load(stem + ".frames.csv").size(), static_cast<size_t>(kTrials * 2));
}
