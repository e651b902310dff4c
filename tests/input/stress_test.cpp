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
  // Letters whose keys share row words, so clears and sets meet in the same word. Each key has
  // at most one press in flight: the injector presses a key again only once its previous press
  // was reported, so up to eight presses of different keys overlap with the queries clearing
  // their neighbours' bits. A lost latch stalls its key and the injector gives up.
  const Keyboard::KeyCode codes[] = {Keyboard::A, Keyboard::S, Keyboard::D, Keyboard::F,
                                     Keyboard::J, Keyboard::K, Keyboard::L, Keyboard::O};
  const unsigned long syms[] = {XK_a, XK_s, XK_d, XK_f, XK_j, XK_k, XK_l, XK_o};
  constexpr int kKeys = 8;
  constexpr int kPresses = 4000;

  std::vector<unsigned> keycodes;
  for (unsigned long s : syms) keycodes.push_back(keycodeOf(s));

  std::atomic<int> injected[kKeys], pushedSeen[kKeys], releasedSeen[kKeys];
  for (int k = 0; k < kKeys; ++k) injected[k] = pushedSeen[k] = releasedSeen[k] = 0;
  std::atomic<bool> failed{false}, done{false};

  std::thread injector([&] {
    ::Display* d = XOpenDisplay(server_->display().c_str());
    if (!d) {
      failed = true;
      done = true;
      return;
    }
    for (int i = 0; i < kPresses && !failed; ++i) {
      const int k = i % kKeys;
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (pushedSeen[k].load() < injected[k].load() || releasedSeen[k].load() < injected[k].load()) {
        if (std::chrono::steady_clock::now() > end) {
          failed = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
      XTestFakeKeyEvent(d, keycodes[k], True, 0);
      XTestFakeKeyEvent(d, keycodes[k], False, 0);
      XFlush(d);
      ++injected[k];
    }
    XCloseDisplay(d);
    done = true;
  });

  long long queries = 0;
  auto countAll = [&] {
    for (int k = 0; k < kKeys; ++k) {
      if (Input::get(codes[k], Keyboard::PUSHED)) ++pushedSeen[k];
      if (Input::get(codes[k], Keyboard::RELEASED)) ++releasedSeen[k];
      Input::get(codes[k], Keyboard::PREVIOUS);
      Input::get(codes[k], Keyboard::PRESSED);
      queries += 4;
    }
  };
  while (!done.load()) countAll();
  injector.join();
  // The last presses may still be on their way.
  OculomataTest::waitFor([&] {
    countAll();
    for (int k = 0; k < kKeys; ++k)
      if (pushedSeen[k] < injected[k] || releasedSeen[k] < injected[k]) return false;
    return true;
  });
  EXPECT_FALSE(failed.load()) << "a press was not reported";
  for (int k = 0; k < kKeys; ++k) {
    EXPECT_EQ(pushedSeen[k].load(), injected[k].load()) << "key " << k;
    EXPECT_EQ(releasedSeen[k].load(), injected[k].load()) << "key " << k;
  }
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
