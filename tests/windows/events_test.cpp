// Timed events from the Windows key pump: key and button messages become events in order,
// stamped between the post and the read; auto-repeats are not presses.
#include <gtest/gtest.h>
#include <windows.h>
#undef DELETE  // <winnt.h>'s access right, not the key

#include <thread>

#include "input/input.h"
#include "platform/clock.h"

using namespace Oculomata;

namespace {

HWND eventWindow() {
  static HWND window = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "EventTestWindow";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "EventTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                           nullptr);
  }();
  return window;
}

TEST(WinEvents, KeyAndButtonMessagesBecomeTimedEventsInOrder) {
  Clock::prepareTimeBase();
  Input::initialize();
  Input::flushEvents();
  const HWND w = eventWindow();
  const Clock posted;
  PostMessageA(w, WM_KEYDOWN, 'A', 1);
  PostMessageA(w, WM_KEYDOWN, 'A', 1 | (1L << 30));  // auto-repeat: the key was already down
  PostMessageA(w, WM_LBUTTONDOWN, 0, 0);
  PostMessageA(w, WM_KEYUP, 'A', 1 | (1L << 30) | (1L << 31));
  PostMessageA(w, WM_LBUTTONUP, 0, 0);
  PostMessageA(w, WM_KEYDOWN, VK_SPACE, 1);

  const struct { InputEvent::Kind kind; int code; } want[] = {
      {InputEvent::KEY_DOWN, Keyboard::A}, {InputEvent::BUTTON_DOWN, 1}, {InputEvent::KEY_UP, Keyboard::A},
      {InputEvent::BUTTON_UP, 1},          {InputEvent::KEY_DOWN, Keyboard::SPACE}};
  for (const auto& w : want) {
    InputEvent e;
    ASSERT_TRUE(Input::nextEvent(e));
    const Clock read;
    EXPECT_EQ(e.kind, w.kind);
    EXPECT_EQ(e.code, w.code);
    EXPECT_GE(e.time, posted);
    EXPECT_LE(e.time, read);
  }
  InputEvent e;
  EXPECT_FALSE(Input::nextEvent(e));
  EXPECT_EQ(Input::droppedEvents(), 0ul);
}

// Responses through the pump: waitKeys sleeps until a posted press comes, getKeys takes the
// queued presses of its keys, and a wait with nothing to come times out.
TEST(WinEvents, ResponsesComeThroughThePump) {
  Clock::prepareTimeBase();
  Input::initialize();
  Input::flushEvents();
  const HWND w = eventWindow();
  const Clock onset;
  Clock posted{0ULL};
  std::thread poster([&] {
    Sleep(200);
    posted = Clock();
    PostMessageA(w, WM_KEYDOWN, 'B', 1);
    PostMessageA(w, WM_KEYDOWN, VK_F5, 1);
  });
  const KeyResponse r = Input::waitKeys({Keyboard::F5}, 20000, onset);
  poster.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.key, Keyboard::F5);
  EXPECT_EQ(r.name, "f5");
  EXPECT_GE(r.time, posted);
  EXPECT_DOUBLE_EQ(r.rtMs, (r.time - onset).toMilliseconds());

  const KeyResponse none = Input::waitKeys({Keyboard::SPACE}, 100);
  EXPECT_TRUE(none.timedOut);
  EXPECT_GE(none.rtMs, 100.0);

  PostMessageA(w, WM_KEYDOWN, VK_TAB, 1);
  PostMessageA(w, WM_KEYDOWN, 'A', 1);
  PostMessageA(w, WM_KEYDOWN, VK_HOME, 1);
  PostMessageA(w, WM_SYSKEYDOWN, VK_F10, 1);
  PostMessageA(w, WM_KEYDOWN, VK_DELETE, 1);
  const std::vector<KeyResponse> got = Input::getKeys({Keyboard::TAB, Keyboard::HOME, Keyboard::F10, Keyboard::DELETE});
  const Keyboard::KeyCode want[] = {Keyboard::TAB, Keyboard::HOME, Keyboard::F10, Keyboard::DELETE};
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].key, want[i]) << i;
  EXPECT_TRUE(Input::getKeys().empty());
}

}  // namespace
