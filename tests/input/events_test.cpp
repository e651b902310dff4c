// Timed key and button events: order, times between injection and read, repeats, a full
// queue, and thousands of presses read while they arrive.
#include "input_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::waitFor;

namespace {

class InputEventsTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    // Events of earlier tests and of the settling marker are read away.
    readUpToMarker();
  }

  // Reads events until `count` have come or the time is up.
  std::vector<InputEvent> read(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    std::vector<InputEvent> events;
    waitFor(
        [&] {
          InputEvent e;
          while (events.size() < count && Input::nextEvent(e)) events.push_back(e);
          return events.size() >= count;
        },
        timeout);
    return events;
  }

  // Taps the marker key and reads every event up to its release, which is left out. Its
  // latches, set before its events are queued, are dropped too, so that a later settle()
  // does not take them for its own.
  std::vector<InputEvent> readUpToMarker() {
    const unsigned marker = keycodeOf(XK_KP_Equal);
    tap(marker);
    std::vector<InputEvent> events;
    waitFor([&] {
      InputEvent e;
      while (Input::nextEvent(e)) {
        if (e.code == Keyboard::PAD_EQUAL) {
          if (e.kind == InputEvent::KEY_UP) return true;
          continue;
        }
        events.push_back(e);
      }
      return false;
    });
    Keyboard::get(Keyboard::PAD_EQUAL, Keyboard::RELEASED);
    Keyboard::get(Keyboard::PAD_EQUAL, Keyboard::PUSHED);
    return events;
  }
};

std::string describe(const InputEvent& e) {
  static const char* kinds[] = {"KEY_DOWN", "KEY_UP", "BUTTON_DOWN", "BUTTON_UP"};
  return std::string(kinds[e.kind]) + " " + std::to_string(e.code);
}

TEST_F(InputEventsTest, EventsComeInOrderTimedBetweenInjectionAndRead) {
  struct Step {
    unsigned long keysym;  // 0: the primary button
    bool down;
    InputEvent::Kind kind;
    int code;
  };
  const Step steps[] = {
      {XK_a, true, InputEvent::KEY_DOWN, Keyboard::A},       {XK_space, true, InputEvent::KEY_DOWN, Keyboard::SPACE},
      {XK_a, false, InputEvent::KEY_UP, Keyboard::A},        {0, true, InputEvent::BUTTON_DOWN, 1},
      {XK_space, false, InputEvent::KEY_UP, Keyboard::SPACE}, {0, false, InputEvent::BUTTON_UP, 1},
      {XK_Escape, true, InputEvent::KEY_DOWN, Keyboard::ESCAPE}, {XK_Escape, false, InputEvent::KEY_UP, Keyboard::ESCAPE},
  };
  for (const Step& s : steps) {
    const Clock injected;
    if (s.keysym)
      key(keycodeOf(s.keysym), s.down);
    else
      button(1, s.down);
    std::vector<InputEvent> got = read(1);
    const Clock readAt;
    ASSERT_EQ(got.size(), 1u) << "no event for " << s.kind << " " << s.code;
    EXPECT_EQ(got[0].kind, s.kind) << describe(got[0]);
    EXPECT_EQ(got[0].code, s.code) << describe(got[0]);
    EXPECT_GE(got[0].time, injected) << describe(got[0]);
    EXPECT_LE(got[0].time, readAt) << describe(got[0]);
  }
  // Several at once keep their order, their clock times and their server times.
  const unsigned a = keycodeOf(XK_a), s = keycodeOf(XK_s), d = keycodeOf(XK_d);
  const Clock injected;
  XTestFakeKeyEvent(display_, a, True, 0);
  XTestFakeKeyEvent(display_, s, True, 0);
  XTestFakeButtonEvent(display_, 3, True, 0);
  XTestFakeKeyEvent(display_, d, True, 0);
  XTestFakeKeyEvent(display_, a, False, 0);
  XTestFakeButtonEvent(display_, 3, False, 0);
  XTestFakeKeyEvent(display_, s, False, 0);
  XTestFakeKeyEvent(display_, d, False, 0);
  XSync(display_, False);
  std::vector<InputEvent> got = read(8);
  const Clock readAt;
  ASSERT_EQ(got.size(), 8u);
  const std::pair<InputEvent::Kind, int> want[] = {
      {InputEvent::KEY_DOWN, Keyboard::A}, {InputEvent::KEY_DOWN, Keyboard::S}, {InputEvent::BUTTON_DOWN, 3},
      {InputEvent::KEY_DOWN, Keyboard::D}, {InputEvent::KEY_UP, Keyboard::A},   {InputEvent::BUTTON_UP, 3},
      {InputEvent::KEY_UP, Keyboard::S},   {InputEvent::KEY_UP, Keyboard::D}};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].first) << i << ": " << describe(got[i]);
    EXPECT_EQ(got[i].code, want[i].second) << i << ": " << describe(got[i]);
    EXPECT_GE(got[i].time, injected);
    EXPECT_LE(got[i].time, readAt);
    if (i > 0) {
      EXPECT_GE(got[i].time, got[i - 1].time);
      EXPECT_GE(got[i].serverTime, got[i - 1].serverTime);
    }
  }
  // The tables work as before beside the queue.
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::PUSHED));
  EXPECT_TRUE(Input::get(Keyboard::A, Keyboard::RELEASED));
  EXPECT_FALSE(Input::get(Keyboard::A, Keyboard::PRESSED));
}

TEST_F(InputEventsTest, APressOfAKeyAlreadyDownIsNoEventAndFlushDropsWhatWaits) {
  const unsigned a = keycodeOf(XK_a);
  key(a, true);
  key(a, true);  // the key is down already: a repeat, not a press
  key(a, false);
  std::vector<InputEvent> got = readUpToMarker();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, InputEvent::KEY_DOWN);
  EXPECT_EQ(got[1].kind, InputEvent::KEY_UP);

  // The tap of a is queued before the marker's release is latched; the marker's own events
  // may still be on their way when the flush comes.
  tap(a);
  settle();
  Input::flushEvents();
  tap(keycodeOf(XK_b));
  got.clear();
  waitFor([&] {
    InputEvent e;
    while (Input::nextEvent(e))
      if (e.code != Keyboard::PAD_EQUAL) got.push_back(e);
    return got.size() >= 2;
  });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, Keyboard::B) << describe(got[0]);
  EXPECT_EQ(got[1].code, Keyboard::B) << describe(got[1]);
}

TEST_F(InputEventsTest, AFullQueueDropsTheNewestAndCountsThem) {
  const unsigned long droppedBefore = Input::droppedEvents();
  const unsigned keys[] = {keycodeOf(XK_a), keycodeOf(XK_s), keycodeOf(XK_d), keycodeOf(XK_f)};
  const unsigned long taps = InputEvents::kCapacity / 2 + 100;  // 200 events too many
  for (unsigned long i = 0; i < taps; ++i) {
    XTestFakeKeyEvent(display_, keys[i % 4], True, 0);
    XTestFakeKeyEvent(display_, keys[i % 4], False, 0);
    if (i % 256 == 0) XFlush(display_);
  }
  XSync(display_, False);
  // The marker's two events are dropped as well.
  const unsigned long expected = 2 * taps + 2 - InputEvents::kCapacity;
  tap(keycodeOf(XK_KP_Equal));
  waitFor([&] { return Input::droppedEvents() - droppedBefore >= expected; });
  EXPECT_EQ(Input::droppedEvents() - droppedBefore, expected);
  // What was kept is the oldest, complete and in order.
  std::vector<InputEvent> got = read(InputEvents::kCapacity);
  ASSERT_EQ(got.size(), InputEvents::kCapacity);
  for (size_t i = 0; i < got.size(); ++i) {
    const InputEvent::Kind kind = i % 2 == 0 ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
    if (got[i].kind != kind) {
      ADD_FAILURE() << "event " << i << ": " << describe(got[i]);
      break;
    }
  }
  InputEvent e;
  EXPECT_FALSE(Input::nextEvent(e));
  // And the queue takes events again.
  tap(keys[0]);
  EXPECT_EQ(read(2).size(), 2u);
}

TEST_F(InputEventsTest, ThousandsOfPressesReadWhileTheyArriveLoseNothing) {
  const unsigned long droppedBefore = Input::droppedEvents();
  const unsigned long syms[] = {XK_a, XK_s, XK_d, XK_f, XK_j, XK_k, XK_l, XK_o};
  const int codes[] = {Keyboard::A, Keyboard::S, Keyboard::D, Keyboard::F,
                       Keyboard::J, Keyboard::K, Keyboard::L, Keyboard::O};
  std::vector<unsigned> keycodes;
  for (unsigned long s : syms) keycodes.push_back(keycodeOf(s));
  constexpr int kTaps = 6000;
  std::atomic<long> readCount{0};
  std::atomic<bool> failed{false};

  // The injector stays below the queue's capacity: it waits while half of it is unread.
  std::thread injector([&] {
    ::Display* d = XOpenDisplay(server_->display().c_str());
    if (!d) {
      failed = true;
      return;
    }
    for (int i = 0; i < kTaps && !failed; ++i) {
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (2L * i - readCount.load() > static_cast<long>(InputEvents::kCapacity / 2)) {
        if (std::chrono::steady_clock::now() > end) {
          failed = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      XTestFakeKeyEvent(d, keycodes[i % 8], True, 0);
      XTestFakeKeyEvent(d, keycodes[i % 8], False, 0);
      if (i % 64 == 0) XFlush(d);
    }
    XSync(d, False);
    XCloseDisplay(d);
  });

  std::vector<InputEvent> got;
  got.reserve(2 * kTaps);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (got.size() < 2u * kTaps && !failed && std::chrono::steady_clock::now() < end) {
    InputEvent e;
    if (Input::nextEvent(e)) {
      got.push_back(e);
      readCount.store(static_cast<long>(got.size()));
    } else {
      std::this_thread::yield();
    }
  }
  injector.join();
  ASSERT_FALSE(failed);
  EXPECT_EQ(Input::droppedEvents(), droppedBefore);
  ASSERT_EQ(got.size(), 2u * kTaps);
  for (int i = 0; i < 2 * kTaps; ++i) {
    const InputEvent& e = got[static_cast<size_t>(i)];
    const int code = codes[(i / 2) % 8];
    const InputEvent::Kind kind = i % 2 == 0 ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
    if (e.code != code || e.kind != kind || (i > 0 && e.time < got[static_cast<size_t>(i - 1)].time)) {
      ADD_FAILURE() << "event " << i << " is " << describe(e);
      break;
    }
  }
}

}  // namespace
