#pragma once
// What the example tests share: waiting for the screen to show something, and ending a
// program with the escape key.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "demos/program_run.h"
#include "demos/screen_grab.h"
#include "support/virtual_x.h"

namespace ExampleTest {

using VantorelTest::ProgramRun;
using VantorelTest::Rgb;
using VantorelTest::ScreenShot;

// How soon a program must end after escape. Built with sanitizers, the runtime's own
// teardown at exit takes seconds of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kEndSeconds = 6.0;
#else
constexpr double kEndSeconds = 2.0;
#endif

// Grabs the screen until pred accepts it or the time is up; returns the last shot.
inline ScreenShot waitForScreen(const std::function<bool(const ScreenShot&)>& pred, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  ScreenShot s;
  do {
    s = VantorelTest::grabScreen();
    if (s.ok() && pred(s)) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < until);
  return s;
}

inline void pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Presses escape and expects the program to end with status 0 and no output. A program
// that looks at the key only between longer steps gets those steps' seconds on top.
inline void expectEndsOnEscape(ProgramRun& run, double stepSeconds = 0) {
  ASSERT_TRUE(VantorelTest::tapKey("Escape"));
  const double seconds = kEndSeconds + stepSeconds;
  ASSERT_TRUE(run.waitEnd(seconds)) << "still running " << seconds << " s after escape";
  EXPECT_EQ(run.status(), 0) << run.output();
  EXPECT_EQ(run.output(), "");
}

// Every test runs its program on a virtual X server of its own.
class ExampleProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << x_.error();
  }
  OculomataTest::VirtualX x_;
};

}  // namespace ExampleTest
