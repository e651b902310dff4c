#pragma once
// A private X server per test with the input listener started on it, and XTest injection
// through a connection of the test's own.
// gtest first: Xlib defines macros (None, Bool) that gtest uses as names.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>

#include "input/input.h"
#include "support/virtual_x.h"

namespace OculomataTest {

// Polls pred until it holds or timeout passes; true when it held.
bool waitFor(const std::function<bool()>& pred,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

class InputTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The X keycode of keysym on the test connection (0 when the layout has none).
  unsigned keycodeOf(unsigned long keysym);
  // Injects a key or button change and flushes it to the server (XSync).
  void key(unsigned keycode, bool down);
  void tap(unsigned keycode) { key(keycode, true); key(keycode, false); }
  void button(unsigned number, bool down);
  void moveTo(int x, int y);
  // Taps a marker key (keypad equals) and waits until the listener reports it: every event
  // injected before has then been taken into the tables.
  void settle();
  // The pointer as the server sees it.
  void pointer(int& x, int& y);

  std::unique_ptr<VirtualX> server_;
  ::Display* display_ = nullptr;
};

}  // namespace OculomataTest
