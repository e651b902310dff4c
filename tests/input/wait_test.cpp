// Waiting for a key: each state returns when the key reaches it (injected by XTest from a
// second thread a known while after the wait began), sleeps meanwhile, and allReleased.
#include "input_fixture.h"

#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/exception.h"
#include "platform/input_properties.h"

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::waitFor;

namespace {

class KeyWaitTest : public InputTest {};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double wallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

enum class Form { Input, KeyboardDown, KeyboardUp };

TEST_F(KeyWaitTest, EachStateReturnsWhenTheKeyReachesIt) {
  struct Case {
    const char* name;
    Form form;
    Keyboard::KeyState state;  // for Form::Input
    bool heldBefore;           // the key is down when the wait starts
    bool tapBefore;            // a press and release are latched (unread) when the wait starts
    int injectAfterMs;         // when the change comes (-1: none, the state holds already)
    bool injectDown;           // the change: a press, else a release
  };
  const Case cases[] = {
      {"PUSHED: a press that comes", Form::Input, Keyboard::PUSHED, false, false, 300, true},
      {"PUSHED: an older press does not count", Form::Input, Keyboard::PUSHED, false, true, 300, true},
      {"RELEASED: a release that comes", Form::Input, Keyboard::RELEASED, true, false, 300, false},
      {"RELEASED: an older release does not count", Form::Input, Keyboard::RELEASED, true, true, 300, false},
      {"PRESSED: down when it comes", Form::Input, Keyboard::PRESSED, false, false, 300, true},
      {"PRESSED: down now", Form::Input, Keyboard::PRESSED, true, false, -1, false},
      {"down when it comes", Form::KeyboardDown, Keyboard::PRESSED, false, false, 300, true},
      {"down now", Form::KeyboardDown, Keyboard::PRESSED, true, false, -1, false},
      {"up when it comes", Form::KeyboardUp, Keyboard::PRESSED, true, false, 300, false},
      {"up now", Form::KeyboardUp, Keyboard::PRESSED, false, false, -1, false},
  };
  const unsigned space = keycodeOf(XK_space);
  ASSERT_NE(space, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tapBefore) tap(space);
    if (c.heldBefore) key(space, true);
    settle();
    ASSERT_EQ(Keyboard::get(Keyboard::SPACE, Keyboard::PRESSED), c.heldBefore);

    std::atomic<bool> sent{false}, returned{false};
    std::thread injector([&] {
      if (c.injectAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.injectAfterMs));
        sent = true;
        key(space, c.injectDown);
      }
      // A wait that never returns fails the test instead of hanging it.
      for (int k = 0; k < 600 && !returned; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!returned) {
        std::fprintf(stderr, "the wait \"%s\" did not return within 30 s\n", c.name);
        _exit(1);
      }
    });
    const double cpu0 = threadCpuSeconds(), wall0 = wallSeconds();
    switch (c.form) {
      case Form::Input: Input::wait(Keyboard::SPACE, c.state); break;
      case Form::KeyboardDown: Keyboard::wait(Keyboard::SPACE); break;
      case Form::KeyboardUp: Keyboard::wait(Keyboard::SPACE, false); break;
    }
    const double cpu = threadCpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    returned = true;
    injector.join();
    if (c.injectAfterMs >= 0) {
      EXPECT_TRUE(sent) << "returned before the key changed";
      EXPECT_EQ(Keyboard::get(Keyboard::SPACE, Keyboard::PRESSED), c.injectDown);
      // It slept: the waiting thread used a small part of the time it waited.
      EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s over " << wall << " s";
    }
    // The latch the wait reported is taken; another press or release is needed to see one.
    if (c.form == Form::Input && (c.state == Keyboard::PUSHED || c.state == Keyboard::RELEASED)) {
      EXPECT_FALSE(Keyboard::get(Keyboard::SPACE, c.state));
    }
    key(space, false);
    settle();
    Keyboard::refresh();
  }
}

TEST_F(KeyWaitTest, AllReleasedIsTrueWhenNoKeyIsDown) {
  const unsigned a = keycodeOf(XK_a), shift = keycodeOf(XK_Shift_L);
  settle();
  EXPECT_TRUE(Keyboard::allReleased());
  for (unsigned held : {a, shift}) {
    key(held, true);
    settle();
    EXPECT_FALSE(Keyboard::allReleased()) << held;
    key(held, false);
    settle();
    EXPECT_TRUE(Keyboard::allReleased()) << held;
  }
}

TEST_F(KeyWaitTest, AWaitThatCanNeverEndThrows) {
  struct Case {
    const char* name;
    bool listening;
    Keyboard::KeyCode code;
    int state;
    const char* title;
  };
  const Case cases[] = {
      {"no listener", false, Keyboard::SPACE, Keyboard::PUSHED, "API Error"},
      // A code past the last key that the enumeration can still hold (a state past the
      // last one cannot be made without undefined behaviour, so none is tried).
      {"no such key", true, static_cast<Keyboard::KeyCode>(Keyboard::kKeyCount), Keyboard::PUSHED, "ARGUMENT ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.listening) Input::stopListener();
    try {
      Input::wait(c.code, static_cast<Keyboard::KeyState>(c.state));
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), c.title);
      EXPECT_TRUE(e.type() == typeid(Keyboard));
    }
    // Without a listener no key is down, so waiting for one to be up returns at once.
    if (!c.listening) Keyboard::wait(Keyboard::SPACE, false);
    Input::startListener();
  }
}

}  // namespace
