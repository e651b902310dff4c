// Thousands of presses injected while the main thread queries without pause: the queries
// clear bits in the same row words the listener is setting, and no latch may be lost.
#include "input_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Oculomata;
using OculomataTest::InputTest;

namespace {

class InputStressTest : public InputTest {};

TEST_F(InputStressTest, NoLatchIsLostWhileTheMainThreadQueries) {
  // Letters whose keys share row words, so clears and sets meet in the same word.
  const Keyboard::KeyCode codes[] = {Keyboard::A, Keyboard::S, Keyboard::D, Keyboard::F,
                                     Keyboard::J, Keyboard::K, Keyboard::L, Keyboard::O};
  const unsigned long syms[] = {XK_a, XK_s, XK_d, XK_f, XK_j, XK_k, XK_l, XK_o};
  constexpr int kKeys = 8;
  constexpr int kPresses = 2000;

  std::vector<unsigned> keycodes;
  for (unsigned long s : syms) keycodes.push_back(keycodeOf(s));

  std::atomic<int> pushedSeen{0}, releasedSeen{0};
  std::atomic<bool> failed{false}, done{false};

  // The injector waits for each press to be reported before the next; a lost latch stalls it.
  std::thread injector([&] {
    ::Display* d = XOpenDisplay(server_->display().c_str());
    if (!d) {
      failed = true;
      done = true;
      return;
    }
    for (int i = 0; i < kPresses && !failed; ++i) {
      unsigned k = keycodes[i % kKeys];
      XTestFakeKeyEvent(d, k, True, 0);
      XTestFakeKeyEvent(d, k, False, 0);
      XSync(d, False);
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (releasedSeen.load() < i + 1 || pushedSeen.load() < i + 1) {
        if (std::chrono::steady_clock::now() > end) {
          failed = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    }
    XCloseDisplay(d);
    done = true;
  });

  long long queries = 0;
  while (!done.load()) {
    for (int c = 0; c < kKeys; ++c) {
      if (Input::get(codes[c], Keyboard::PUSHED)) ++pushedSeen;
      if (Input::get(codes[c], Keyboard::RELEASED)) ++releasedSeen;
      Input::get(codes[c], Keyboard::PREVIOUS);
      Input::get(codes[c], Keyboard::PRESSED);
      queries += 4;
    }
  }
  injector.join();
  EXPECT_FALSE(failed.load()) << "a press was not reported: pushed " << pushedSeen << ", released "
                              << releasedSeen;
  EXPECT_EQ(pushedSeen.load(), kPresses);
  EXPECT_EQ(releasedSeen.load(), kPresses);
  EXPECT_GT(queries, kPresses);
}

TEST_F(InputStressTest, BurstsCoalesceIntoOneLatchPerKey) {
  // Many presses of each key with no query in between: one PUSHED and one RELEASED per key.
  const unsigned long syms[] = {XK_q, XK_w, XK_e, XK_r};
  const Keyboard::KeyCode codes[] = {Keyboard::Q, Keyboard::W, Keyboard::E, Keyboard::R};
  for (int round = 0; round < 500; ++round)
    for (unsigned long s : syms) {
      XTestFakeKeyEvent(display_, keycodeOf(s), True, 0);
      XTestFakeKeyEvent(display_, keycodeOf(s), False, 0);
    }
  XSync(display_, False);
  settle();
  for (Keyboard::KeyCode c : codes) {
    EXPECT_TRUE(Input::get(c, Keyboard::PUSHED)) << c;
    EXPECT_FALSE(Input::get(c, Keyboard::PUSHED)) << c;
    EXPECT_TRUE(Input::get(c, Keyboard::RELEASED)) << c;
    EXPECT_FALSE(Input::get(c, Keyboard::PRESSED)) << c;
  }
}

}  // namespace
