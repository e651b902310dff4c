// A canvas on a Wayland desktop, through XWayland under a private weston with its shell
// and panel: the window kind chosen for each desktop, the canvas covering the whole output
// with nothing of the shell on top, and the endings working as they do on a bare X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compositor.h"
#include "desktop_window.h"
#include "support/child_process.h"
#include "support/virtual_x.h"

using Oculomata::CanvasWindowKind;
using Oculomata::DesktopFacts;
using OculomataTest::ChildProcess;
using OculomataTest::describeStatus;

namespace {

// The rows expect a managed window only where the first two facts both hold. The third, XWayland,
// is true in the last two rows and does not decide: {true, true, true} is managed, {false, false,
// true} is not.
TEST(CanvasWindowKind, IsManagedWhereAWindowManagerOffersFullScreen) {
  struct Case {
    const char* desktop;
    DesktopFacts facts;
    CanvasWindowKind kind;
  } cases[] = {
      {"no window manager (Xvfb, Xorg)", {false, false, false}, CanvasWindowKind::OVERRIDE_REDIRECT},
      {"an EWMH window manager", {true, true, false}, CanvasWindowKind::MANAGED_FULLSCREEN},
      {"a manager without full-screen state", {true, false, false}, CanvasWindowKind::OVERRIDE_REDIRECT},
      {"XWayland under a compositor", {true, true, true}, CanvasWindowKind::MANAGED_FULLSCREEN},
      {"XWayland with no window manager", {false, false, true}, CanvasWindowKind::OVERRIDE_REDIRECT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Oculomata::chooseCanvasWindowKind(c.facts), c.kind) << c.desktop;
}

// Opens a connection just for the reading and closes it again; a display that cannot be opened
// gives default facts instead of a failure.
DesktopFacts factsOf(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return {};
  const DesktopFacts facts = Oculomata::readDesktopFacts(d, DefaultScreen(d));
  XCloseDisplay(d);
  return facts;
}

// The tests of this suite share one weston, started before the first and stopped after the last,
// as start-up alone may take up to 60 s. A window left open by one test would therefore still be
// on the output in the next.
class UnderWeston : public ::testing::Test {
protected:
  static void SetUpTestSuite() { compositor = std::make_unique<WaylandTest::Compositor>(); }
  static void TearDownTestSuite() { compositor.reset(); }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the bodies may rely on a non-empty
    // xDisplay().
    if (!compositor->ok()) GTEST_SKIP() << "not tested without weston and XWayland: " << compositor->error();
  }

  static std::vector<std::pair<std::string, std::string>> onXWayland() {
    return {{"DISPLAY", compositor->xDisplay()}};
  }

  // Holds keys down on XWayland through XTest for a while, then lets them go.
  static void press(const std::vector<KeySym>& keys, int holdMs) {
    ::Display* d = XOpenDisplay(compositor->xDisplay().c_str());
    ASSERT_NE(d, nullptr);
    std::vector<KeyCode> codes;
    for (KeySym k : keys) codes.push_back(XKeysymToKeycode(d, k));
    for (KeyCode c : codes) XTestFakeKeyEvent(d, c, True, 0);
    // XSync waits until the server has handled the presses, so the hold time is counted from there
    // and not from when they were queued.
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    // Keys go up in reverse order, so for the chord Escape is released first and Control last.
    for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(d, *c, False, 0);
    XSync(d, False);
    XCloseDisplay(d);
  }

  // Screenshots until the output equals expected (bounded, as the shell may take a moment to
  // give the full-screen window the output); the last difference otherwise.
  static std::string awaitPicture(const std::function<CanvasTest::RGB(int, int)>& expected) {
    std::string last = "no screenshot";
    // Forty attempts with a pause of 250 ms after each give the shell at least 10 s; the first
    // exact match returns an empty string at once.
    for (int attempt = 0; attempt < 40; ++attempt) {
      CanvasTest::Snapshot shot(1, 1);
      std::string why;
      if (!compositor->screenshot(shot, why)) {
        last = why;
      } else if (shot.width() != 1024 || shot.height() != 768) {
        last = "the output is " + std::to_string(shot.width()) + "x" + std::to_string(shot.height());
      } else {
        // The box starts inside out, so the first wrong pixel sets both corners. Wrong pixels (3,
        // 5) and (10, 2) give "2 pixels differ, within (3, 2)-(10, 5)".
        int wrong = 0, x0 = 1024, y0 = 768, x1 = -1, y1 = -1;
        for (int y = 0; y < 768; ++y)
          for (int x = 0; x < 1024; ++x)
            if (!(shot.at(x, y) == expected(x, y))) {
              ++wrong;
              x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (wrong == 0) return "";
        last = std::to_string(wrong) + " pixels differ, within (" + std::to_string(x0) + ", " +
               std::to_string(y0) + ")-(" + std::to_string(x1) + ", " + std::to_string(y1) + ")";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return last;
  }

  static std::unique_ptr<WaylandTest::Compositor> compositor;
};
std::unique_ptr<WaylandTest::Compositor> UnderWeston::compositor;

TEST_F(UnderWeston, TheFactsTellABareServerFromXWaylandUnderAShell) {
  OculomataTest::VirtualX bare;
  ASSERT_TRUE(bare.ok()) << bare.error();
  const DesktopFacts onBare = factsOf(bare.display());
  EXPECT_FALSE(onBare.ewmhManager);
  EXPECT_FALSE(onBare.xwayland);
  const DesktopFacts onWeston = factsOf(compositor->xDisplay());
  EXPECT_TRUE(onWeston.ewmhManager);
  EXPECT_TRUE(onWeston.fullscreenSupported);
  EXPECT_TRUE(onWeston.xwayland);
}

TEST_F(UnderWeston, TheCanvasCoversTheWholeOutputWithNothingOfTheShellOnTop) {
  ChildProcess probe({PATTERN_PROBE}, onXWayland());
  ASSERT_GT(probe.pid(), 0);
  ASSERT_EQ(probe.line(), "open 1024 768");
  const CanvasTest::RGB white{255, 255, 255};
  // The last column and row of a 1024 x 768 output are 1023 and 767. With a white edge one pixel
  // wide, a picture shifted by a single pixel fails even where the colours of the halves would
  // still match.
  auto border = [](int x, int y) { return x == 0 || y == 0 || x == 1023 || y == 767; };
  ASSERT_EQ(probe.line(), "shown 0");
  // The probe's left half ends at w / 2 - 1 = 511, so (511, 100) must be red and (512, 100) blue.
  EXPECT_EQ(awaitPicture([&](int x, int y) {
              return border(x, y) ? white : x < 512 ? CanvasTest::RGB{255, 0, 0} : CanvasTest::RGB{0, 0, 255};
            }),
            "");
  // The first newline moves the probe on to pattern 1 and the later one ends its loop, so each is
  // sent only after the picture before it has been checked.
  probe.say("\n");
  ASSERT_EQ(probe.line(), "shown 1");
  EXPECT_EQ(awaitPicture([&](int x, int y) {
              return border(x, y) ? white : y < 384 ? CanvasTest::RGB{0, 255, 0} : CanvasTest::RGB{255, 255, 0};
            }),
            "");
  probe.say("\n");
  const int status = probe.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
}

TEST_F(UnderWeston, EscapeTheChordAndASignalEndTheProgramAsOnABareServer) {
  struct Case {
    const char* ending;
    std::vector<KeySym> keys;  // held for holdMs; none: SIGTERM
    int holdMs;
    std::string line;  // the line after "open ..."
    bool signaled;
    int code;  // exit status, or the signal
  } cases[] = {
      {"escape", {XK_Escape}, 100, "", false, 0},
      {"the emergency chord", {XK_Control_L, XK_Shift_L, XK_Escape}, 1500, "Ended by the emergency key chord.", false, 130},
      {"SIGTERM", {}, 0, "", true, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    ChildProcess probe({GUARDIAN_PROBE, "current", c.keys.size() == 1 ? "escape" : "stuck"}, onXWayland());
    ASSERT_GT(probe.pid(), 0);
    // Searching backwards from position 0 tests only the start of the line, so the size after it
    // is not checked.
    ASSERT_EQ(probe.line().rfind("open ", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the shell place it
    if (c.keys.empty())
      kill(probe.pid(), SIGTERM);
    else
      press(c.keys, c.holdMs);
    if (!c.line.empty()) {
      EXPECT_EQ(probe.line(), c.line);
    }
    const int status = probe.status();
    // The SIGTERM row must end by the signal itself; a probe that caught it and exited, even with
    // status 143, would fail here.
    const bool ended = c.signaled ? WIFSIGNALED(status) && WTERMSIG(status) == c.code
                                  : WIFEXITED(status) && WEXITSTATUS(status) == c.code;
    EXPECT_TRUE(ended) << describeStatus(status);
  }
}

TEST_F(UnderWeston, AModeOfAnotherSizeIsRefusedClearlyAndTheModeStays) {
  // Opens a new connection for each reading, because Xlib's DisplayWidth reports the size received
  // when the connection was made and would not show a later mode change.
  auto currentSize = [] {
    ::Display* d = XOpenDisplay(compositor->xDisplay().c_str());
    if (!d) return std::string("no display");
    const std::string size = std::to_string(DisplayWidth(d, DefaultScreen(d))) + "x" +
                             std::to_string(DisplayHeight(d, DefaultScreen(d)));
    XCloseDisplay(d);
    return size;
  };
  const std::string before = currentSize();
  ChildProcess probe({GUARDIAN_PROBE, "switch", "flip"}, onXWayland());
  ASSERT_GT(probe.pid(), 0);
  EXPECT_NE(probe.line().find("Specified display mode was not available."), std::string::npos);
  const int status = probe.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
  EXPECT_EQ(currentSize(), before);
}

}  // namespace
