// The listener's life: start once, stop and restart, no display, a lost server, process exit.
#include "input_fixture.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "core/exception.h"
#include "platform/input_properties.h"

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::VirtualX;
using OculomataTest::waitFor;

namespace {

class ListenerTest : public InputTest {};

void expectEverythingFalse() {
  for (int code = 0; code < 128; ++code)
    for (int s = 0; s < 4; ++s)
      ASSERT_FALSE(Input::get(static_cast<Keyboard::KeyCode>(code), static_cast<Keyboard::KeyState>(s)))
          << code << " " << s;
  for (int b = 0; b < 3; ++b)
    for (int s = 0; s < 4; ++s)
      ASSERT_FALSE(Input::get(static_cast<Mouse::ButtonCode>(b), static_cast<Mouse::ButtonState>(s)));
}

TEST_F(ListenerTest, StartsOnceAndRestartsAfterStop) {
  Input::startListener();  // already running: nothing happens
  EXPECT_TRUE(APIInputProperties::isListening());
  Input::stopListener();
  EXPECT_FALSE(Input::runningInputListner);
  EXPECT_FALSE(APIInputProperties::isListening());
  Input::stopListener();  // twice is harmless

  unsigned h = keycodeOf(XK_h);
  tap(h);
  EXPECT_FALSE(Input::get(Keyboard::H, Keyboard::PUSHED));  // nobody listened

  Input::startListener();
  EXPECT_TRUE(Input::runningInputListner);
  EXPECT_TRUE(APIInputProperties::isListening());
  tap(h);
  settle();
  EXPECT_TRUE(Input::get(Keyboard::H, Keyboard::PUSHED));
}

TEST_F(ListenerTest, StopClearsTheTables) {
  unsigned k = keycodeOf(XK_k);
  key(k, true);
  button(1, true);
  settle();
  Input::stopListener();
  expectEverythingFalse();
  key(k, false);
  button(1, false);
}

TEST_F(ListenerTest, LostServerEndsTheListenerNotTheProcess) {
  unsigned j = keycodeOf(XK_j);
  key(j, true);
  settle();
  XCloseDisplay(display_);
  display_ = nullptr;
  server_.reset();
  EXPECT_TRUE(waitFor([] { return !APIInputProperties::isListening(); }));
  expectEverythingFalse();
  Input::stopListener();
  EXPECT_FALSE(Input::runningInputListner);
}

TEST(ListenerWithoutDisplay, NoThreadAndEveryQueryFalse) {
  const char* saved = std::getenv("DISPLAY");
  std::string previous = saved ? saved : "";
  unsetenv("DISPLAY");
  Input::initialize();
  Input::startListener();
  EXPECT_TRUE(Input::runningInputListner);
  EXPECT_FALSE(APIInputProperties::isListening());
  expectEverythingFalse();
  // Position reads and writes neither block nor fail.
  Mouse::position = Point(3, 4);
  EXPECT_EQ(int(Mouse::x), 3);
  Point p = Mouse::position;
  EXPECT_EQ(p.y, 4);
  Input::stopListener();
  if (saved) setenv("DISPLAY", previous.c_str(), 1);
}

TEST(ListenerWithoutDisplay, UnreachableServerMeansNoThread) {
  const char* saved = std::getenv("DISPLAY");
  std::string previous = saved ? saved : "";
  setenv("DISPLAY", ":65000", 1);  // nothing listens there
  Input::startListener();
  EXPECT_FALSE(APIInputProperties::isListening());
  expectEverythingFalse();
  Input::stopListener();
  if (saved) setenv("DISPLAY", previous.c_str(), 1); else unsetenv("DISPLAY");
}

// Death tests fork (the default style) after the listener has started: the child forgets the
// parent's listener, so its exit neither stops nor waits for the parent's thread.
class ListenerDeathTest : public InputTest {};

TEST_F(ListenerDeathTest, AForkedChildHasNoListenerToWaitOn) {
  // The child forgot the listener, so a wait that needs it throws instead of sleeping for ever.
  auto waitInChild = [](auto wait) {
    try {
      wait();
    } catch (const Exception&) {
      std::exit(51);
    }
    std::exit(0);
  };
  EXPECT_EXIT(waitInChild([] { Keyboard::wait(Keyboard::SPACE); }), ::testing::ExitedWithCode(51), "");
  EXPECT_EXIT(waitInChild([] { Input::wait(Keyboard::ESCAPE, Keyboard::PUSHED); }), ::testing::ExitedWithCode(51), "");
  // The parent's listener is unaffected by its children.
  tap(keycodeOf(XK_a));
  settle();
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::PUSHED));
}

TEST_F(ListenerTest, ProcessEndsWhileItsListenerRuns) {
  // A program of its own starts the listener on this server, takes input and calls exit()
  // (status 7), or waits for a key it holds down and then exits (status 50); neither may
  // hang on the running thread.
  const std::string probe = OCULOMATA_INPUT_EXIT_PROBE;
  for (const char* mode : {"exit", "wait"}) {
    int status = OculomataTest::runCommand("timeout 20 " + probe + " " + mode);
    EXPECT_EQ(status, std::string(mode) == "exit" ? 7 : 50) << mode;
  }
}

}  // namespace
