#include "input_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

#include "platform/input_properties.h"

namespace OculomataTest {

using namespace Oculomata;

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return pred();
}

void InputTest::SetUp() {
  XInitThreads();
  server_ = std::make_unique<VirtualX>();
  ASSERT_TRUE(server_->ok()) << server_->error();
  Input::initialize();
  Input::startListener();
  ASSERT_TRUE(APIInputProperties::isListening());
  display_ = XOpenDisplay(server_->display().c_str());
  ASSERT_NE(display_, nullptr);
  int event, error, major, minor;
  ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor));
}

void InputTest::TearDown() {
  Input::stopListener();
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  server_.reset();
}

unsigned InputTest::keycodeOf(unsigned long keysym) { return XKeysymToKeycode(display_, keysym); }

void InputTest::key(unsigned keycode, bool down) {
  XTestFakeKeyEvent(display_, keycode, down ? True : False, 0);
  XSync(display_, False);
}

void InputTest::button(unsigned number, bool down) {
  XTestFakeButtonEvent(display_, number, down ? True : False, 0);
  XSync(display_, False);
}

void InputTest::moveTo(int x, int y) {
  XTestFakeMotionEvent(display_, 0, x, y, 0);
  XSync(display_, False);
}

void InputTest::settle() {
  // The marker is the keypad equals key: events reach the listener in order, so once its
  // release is latched every earlier event has been taken in. Its latches are then dropped,
  // and any left from an earlier tap of it are dropped first, lest they end the wait early.
  unsigned marker = keycodeOf(XK_KP_Equal);
  ASSERT_NE(marker, 0u);
  Keyboard::get(Keyboard::PAD_EQUAL, Keyboard::RELEASED);
  Keyboard::get(Keyboard::PAD_EQUAL, Keyboard::PUSHED);
  tap(marker);
  ASSERT_TRUE(waitFor([] { return Keyboard::get(Keyboard::PAD_EQUAL, Keyboard::RELEASED); }));
  Keyboard::get(Keyboard::PAD_EQUAL, Keyboard::PUSHED);
}

void InputTest::pointer(int& x, int& y) {
  ::Window root, child;
  int wx, wy;
  unsigned mask;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
}

}  // namespace OculomataTest
