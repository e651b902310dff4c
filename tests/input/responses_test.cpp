// Key names, and responses taken from the event queue: waitKeys with its onset and time-out,
// getKeys, and the keys added after Back-space as their X keys give them.
#include "input_fixture.h"

#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/exception.h"

using namespace Oculomata;
using OculomataTest::InputTest;

namespace {

template <class F>
std::string errorTitle(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.title() + ": " + e.message();
  }
  return "no exception";
}

TEST(KeyNames, EveryCodeRoundTripsAndUnknownNamesAreRefused) {
  for (int code = 0; code < Keyboard::kKeyCount; ++code) {
    const auto k = static_cast<Keyboard::KeyCode>(code);
    const std::string name = Keyboard::keyName(k);
    EXPECT_EQ(Keyboard::keyCode(name), k) << code << " " << name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Keyboard::keyCode(upper), k) << upper;
  }
  const std::pair<Keyboard::KeyCode, const char*> named[] = {
      {Keyboard::NUM_1, "1"},      {Keyboard::NUM_0, "0"},          {Keyboard::A, "a"},
      {Keyboard::Z, "z"},          {Keyboard::SPACE, "space"},      {Keyboard::RETURN, "return"},
      {Keyboard::ESCAPE, "escape"}, {Keyboard::LEFT, "left"},       {Keyboard::PAD_5, "pad_5"},
      {Keyboard::BACKSPACE, "backspace"}, {Keyboard::F1, "f1"},     {Keyboard::F12, "f12"},
      {Keyboard::TAB, "tab"},      {Keyboard::DELETE, "delete"},    {Keyboard::PAGE_DOWN, "page_down"},
      {Keyboard::GRAVE, "grave"},
  };
  for (const auto& [code, name] : named) EXPECT_EQ(Keyboard::keyName(code), name);
  for (const char* unknown : {"", "f13", "pad_", " a", "a ", "spacebar", "100"}) {
    const std::string error = errorTitle([&] { Keyboard::keyCode(unknown); });
    EXPECT_EQ(error.rfind("ARGUMENT ERROR", 0), 0u) << error;
    EXPECT_NE(error.find(std::string("\"") + unknown + "\""), std::string::npos) << error;
  }
  for (int code : {static_cast<int>(Keyboard::kKeyCount), 127})
    EXPECT_EQ(errorTitle([&] { Keyboard::keyName(static_cast<Keyboard::KeyCode>(code)); }).rfind("ARGUMENT ERROR", 0), 0u);
}

TEST(KeyNames, TheNewCodesFollowBackSpace) {
  const std::pair<Keyboard::KeyCode, int> numbers[] = {
      {Keyboard::BACKSPACE, 78}, {Keyboard::F1, 79},       {Keyboard::F12, 90},    {Keyboard::TAB, 91},
      {Keyboard::DELETE, 92},    {Keyboard::HOME, 93},     {Keyboard::END, 94},    {Keyboard::PAGE_UP, 95},
      {Keyboard::PAGE_DOWN, 96}, {Keyboard::EQUAL, 97},    {Keyboard::QUOTE, 98},  {Keyboard::BACKSLASH, 99},
      {Keyboard::GRAVE, 100},    {Keyboard::PAD_CLEAR, 77}, {Keyboard::ESCAPE, 51},
  };
  for (const auto& [code, number] : numbers) EXPECT_EQ(static_cast<int>(code), number) << Keyboard::keyName(code);
  EXPECT_EQ(Keyboard::kKeyCount, 101);
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

class ResponsesTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    settle();
    Input::flushEvents();
  }

  // Taps the key of keysym from a second thread delayMs after the call, and ends the
  // process should the test still be waiting half a minute later.
  void tapLater(unsigned long keysym, int delayMs) {
    const unsigned k = keycodeOf(keysym);
    ASSERT_NE(k, 0u);
    injector_ = std::thread([this, k, delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      tappedAt_ = Clock();
      tap(k);
      for (int i = 0; i < 600 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!done_) {
        std::fprintf(stderr, "a wait did not return within 30 s\n");
        _exit(1);
      }
    });
  }
  void joinInjector() {
    done_ = true;
    if (injector_.joinable()) injector_.join();
    done_ = false;
  }
  void TearDown() override {
    joinInjector();
    InputTest::TearDown();
  }

  std::thread injector_;
  std::atomic<bool> done_{false};
  Clock tappedAt_{0ULL};
};

TEST_F(ResponsesTest, WaitKeysReturnsTheFirstWantedPressAfterItsOnsetWithTheEventsTime) {
  struct Case {
    const char* name;
    std::vector<Keyboard::KeyCode> keys;
    unsigned long before;  // tapped before the onset: too early to count (0: none)
    unsigned long other;   // tapped after the onset, not wanted (0: none)
    unsigned long later;   // the press waited for, 200 ms after the onset
    Keyboard::KeyCode want;
  };
  const Case cases[] = {
      {"any key", {}, 0, 0, XK_z, Keyboard::Z},
      {"a listed key", {Keyboard::F, Keyboard::J}, 0, 0, XK_j, Keyboard::J},
      {"an earlier press does not count", {Keyboard::F}, XK_f, 0, XK_f, Keyboard::F},
      {"other keys are passed over", {Keyboard::F}, 0, XK_b, XK_f, Keyboard::F},
      {"a new key", {Keyboard::F5}, 0, XK_Tab, XK_F5, Keyboard::F5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) tap(keycodeOf(c.before));
    settle();
    const Clock onset;
    if (c.other) tap(keycodeOf(c.other));
    tapLater(c.later, 200);
    const double cpu0 = threadCpuMs();
    const KeyResponse r = Input::waitKeys(c.keys, -1, onset);
    const double cpu = threadCpuMs() - cpu0;
    const Clock returned;
    joinInjector();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.key, c.want);
    EXPECT_EQ(r.name, Keyboard::keyName(c.want));
    EXPECT_GE(r.time, tappedAt_);
    EXPECT_LE(r.time, returned);
    EXPECT_DOUBLE_EQ(r.rtMs, (r.time - onset).toMilliseconds());
    // It slept: a small part of the 200 ms.
    EXPECT_LT(cpu, 100.0);
    // The press's release came after it and is left in the queue.
    InputEvent e;
    ASSERT_TRUE(OculomataTest::waitFor([&] { return Input::nextEvent(e); }));
    EXPECT_EQ(e.kind, InputEvent::KEY_UP);
    EXPECT_EQ(e.code, c.want);
    settle();
    Input::flushEvents();
  }
}

TEST_F(ResponsesTest, WaitKeysTimesOutAndLeavesALaterPressQueued) {
  // Nothing comes: it gives up after the time, not before.
  const Clock start;
  KeyResponse r = Input::waitKeys({Keyboard::SPACE}, 150);
  const double waited = (Clock() - start).toMilliseconds();
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.key, Keyboard::UNBOUND);
  EXPECT_EQ(r.name, "");
  EXPECT_GE(r.rtMs, 150.0);
  EXPECT_GE(waited, 150.0);
  EXPECT_LT(waited, 10000.0);

  // A press that came after the window from `since` closed is no response, and stays queued.
  const Clock since;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tap(keycodeOf(XK_space));
  settle();
  r = Input::waitKeys({Keyboard::SPACE}, 100, since);
  EXPECT_TRUE(r.timedOut);
  InputEvent e;
  ASSERT_TRUE(Input::nextEvent(e));
  EXPECT_EQ(e.kind, InputEvent::KEY_DOWN);
  EXPECT_EQ(e.code, Keyboard::SPACE);

  // A press queued before the call counts with its own time, not the call's.
  const Clock onset;
  tap(keycodeOf(XK_m));
  settle();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Clock called;
  r = Input::waitKeys({Keyboard::M}, 60000, onset);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.key, Keyboard::M);
  EXPECT_LT(r.time, called);
  EXPECT_GT(r.rtMs, 0.0);
  EXPECT_LT(r.rtMs, (called - onset).toMilliseconds());
}

TEST_F(ResponsesTest, WithoutAListenerAWaitWithNoTimeOutIsRefused) {
  Input::stopListener();
  EXPECT_EQ(errorTitle([] { Input::waitKeys(); }).rfind("INPUT ERROR", 0), 0u);
  const KeyResponse r = Input::waitKeys({}, 50);
  EXPECT_TRUE(r.timedOut);
  EXPECT_TRUE(Input::getKeys().empty());
  Input::startListener();
  EXPECT_EQ(errorTitle([] { Input::waitKeys({static_cast<Keyboard::KeyCode>(Keyboard::kKeyCount)}); })
                .rfind("ARGUMENT ERROR", 0),
            0u);
  EXPECT_EQ(errorTitle([] { Input::waitKeys({}, std::nan("")); }).rfind("ARGUMENT ERROR", 0), 0u);
  EXPECT_EQ(errorTitle([] { Input::getKeys({static_cast<Keyboard::KeyCode>(127)}); }).rfind("ARGUMENT ERROR", 0), 0u);
}

TEST_F(ResponsesTest, GetKeysReturnsTheQueuedPressesOfItsKeysInOrder) {
  struct Case {
    const char* name;
    std::vector<unsigned long> taps;
    std::vector<Keyboard::KeyCode> keys;
    std::vector<Keyboard::KeyCode> want;  // settle()'s marker, PAD_EQUAL, comes last
  };
  const Case cases[] = {
      {"filtered", {XK_a, XK_s, XK_d, XK_a, XK_f}, {Keyboard::A, Keyboard::D}, {Keyboard::A, Keyboard::D, Keyboard::A}},
      {"any key", {XK_s, XK_Home}, {}, {Keyboard::S, Keyboard::HOME, Keyboard::PAD_EQUAL}},
      {"none wanted", {XK_s}, {Keyboard::Q}, {}},
      // One press of a key two codes name is one response, under the code the list puts first.
      {"shared key, any", {XK_equal}, {}, {Keyboard::CARET, Keyboard::PAD_EQUAL}},
      {"shared key, listed", {XK_equal}, {Keyboard::EQUAL, Keyboard::CARET}, {Keyboard::EQUAL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Input::getKeys().empty());  // nothing left by the case before
    const Clock before;
    for (unsigned long sym : c.taps) tap(keycodeOf(sym));
    button(1, true);
    button(1, false);
    settle();
    const std::vector<KeyResponse> got = Input::getKeys(c.keys);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key, c.want[i]) << i;
      EXPECT_EQ(got[i].name, Keyboard::keyName(c.want[i])) << i;
      EXPECT_FALSE(got[i].timedOut);
      EXPECT_GE(got[i].time, before);
      EXPECT_GT(got[i].rtMs, 0.0);  // from the getKeys call before
      if (i > 0) {
        EXPECT_GE(got[i].time, got[i - 1].time);
      }
    }
    // What it passed over is gone; the marker's release may come later.
    settle();
    Input::flushEvents();
  }
}

TEST_F(ResponsesTest, TheKeysAfterBackSpaceArriveAsTheirCodes) {
  const std::pair<unsigned long, Keyboard::KeyCode> keys[] = {
      {XK_BackSpace, Keyboard::BACKSPACE}, {XK_F1, Keyboard::F1},   {XK_F5, Keyboard::F5},
      {XK_F12, Keyboard::F12},             {XK_Tab, Keyboard::TAB}, {XK_Delete, Keyboard::DELETE},
      {XK_Home, Keyboard::HOME},           {XK_End, Keyboard::END}, {XK_Prior, Keyboard::PAGE_UP},
      {XK_Next, Keyboard::PAGE_DOWN},      {XK_grave, Keyboard::GRAVE},
  };
  for (const auto& [sym, code] : keys) {
    const Clock before;
    tap(keycodeOf(sym));
    const KeyResponse r = Input::waitKeys({}, 5000, before);
    EXPECT_EQ(r.key, code) << Keyboard::keyName(code);
  }
}

}  // namespace
