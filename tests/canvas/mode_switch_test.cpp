// Display modes on a server that can switch them: the canvas asks for a mode, reports
// it, and leaves the display as it found it, also when an exception unwinds it.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "platform/canvas_properties.h"
#include "pixels.h"
#include "xorg_dummy.h"

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using namespace Oculomata;

class ModeSwitch : public ::testing::Test {
protected:
  static void SetUpTestSuite() { server = std::make_unique<CanvasTest::XorgDummy>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    if (!server->ok()) GTEST_SKIP() << "mode switching not tested: " << server->error();
    int w = 0, h = 0, r = 0;
    ASSERT_TRUE(CanvasTest::currentMode(w, h, r));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    ASSERT_EQ(r, 60);
  }
  static void expectMode(int width, int height, int rate) {
    int w = 0, h = 0, r = 0;
    ASSERT_TRUE(CanvasTest::currentMode(w, h, r));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(r, rate);
  }
  static std::unique_ptr<CanvasTest::XorgDummy> server;
};
std::unique_ptr<CanvasTest::XorgDummy> ModeSwitch::server;

// Still open when the child exits (reachable, so no leak is reported).
Canvas* openAtExit = nullptr;

// First, and without holding the GL driver: a child forked after this process has used
// GL could not use it.
TEST_F(ModeSwitch, ExitWithACanvasOpenRestoresTheMode) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    openAtExit = new Canvas(800, 600, 32, 60.0, Canvas::FULLSCREEN);
    std::exit(50);  // as a key query may end the program, with the canvas still open
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 50);
  expectMode(1024, 768, 60);
}

TEST_F(ModeSwitch, OpensInTheRequestedModeAndRestoresTheOriginal) {
  CanvasTest::holdDriver();
  struct Case {
    int width, height;
    double rate;
    int reportedRate;
  } cases[] = {{800, 600, 60.0, 60}, {1024, 768, 75.9, 75}, {1024, 768, 60.0, 60}};
  for (const Case& c : cases) {
    {
      Canvas canvas(c.width, c.height, 32, c.rate, Canvas::FULLSCREEN);
      EXPECT_EQ(canvas.getWidth(), c.width);
      EXPECT_EQ(canvas.getHeight(), c.height);
      EXPECT_EQ(canvas.getColorDepth(), 32);
      EXPECT_DOUBLE_EQ(canvas.getRefreshRate(), c.reportedRate);
      expectMode(c.width, c.height, c.reportedRate);
      // The window covers the new screen and shows what was flipped.
      canvas.clear(Color::red, Canvas::BACK);
      canvas.flip(1);
      auto s = CanvasTest::readScreen();
      ASSERT_EQ(s.width(), c.width);
      EXPECT_EQ(s.at(c.width - 1, c.height - 1), (CanvasTest::RGB{255, 0, 0}));
      canvas.release();
      canvas.release();  // twice is once
      expectMode(1024, 768, 60);
    }
    expectMode(1024, 768, 60);
  }
}

TEST_F(ModeSwitch, UnavailableModesFailBeforeTheDisplayIsTouched) {
  CanvasTest::holdDriver();
  struct Case {
    int width, height, depth;
    double rate;
  } cases[] = {{1000, 700, 32, 60.0}, {800, 600, 32, 59.94}, {800, 600, 32, 75.0}, {800, 600, 16, 60.0}};
  for (const Case& c : cases) {
    Canvas canvas;
    try {
      canvas.set(c.width, c.height, c.depth, c.rate, Canvas::FULLSCREEN);
      ADD_FAILURE() << c.width << "x" << c.height << "@" << c.rate << " opened";
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(APICanvasProperties));
      EXPECT_EQ(e.title(), "API Error");
      EXPECT_EQ(e.message(), "Specified display mode was not available.");
    }
    EXPECT_FALSE(canvas.isCreated());
    expectMode(1024, 768, 60);
  }
}

TEST_F(ModeSwitch, AnExceptionWhileOpenRestoresTheDisplay) {
  CanvasTest::holdDriver();
  try {
    Canvas canvas(800, 600, 32, 60.0, Canvas::FULLSCREEN);
    expectMode(800, 600, 60);
    throw Exception(typeid(Canvas), "TEST", "thrown while the canvas is open");
  } catch (const Exception& e) {
    EXPECT_EQ(e.title(), "TEST");
  }
  expectMode(1024, 768, 60);
  // Keyboard and pointer were released: another client can grab them now.
  ::Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
  EXPECT_EQ(XGrabPointer(d, DefaultRootWindow(d), True, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
            GrabSuccess);
  XCloseDisplay(d);
}

