// The primary button is the one the server's pointer mapping makes button 1: a left-handed
// mapping ("pointer = 3 2 1") moves it to physical button 3. XTest injects physical buttons.
#include "input_fixture.h"

#include <X11/keysym.h>

#include <vector>

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::waitFor;

namespace {

class ButtonMappingTest : public InputTest {
protected:
  // Sets the pointer mapping with physical buttons 1 and 3 swapped or not; the listener has
  // taken the change in once settle() returns (its notification precedes the marker key).
  void setMapping(bool leftHanded) {
    unsigned char map[256];
    int n = XGetPointerMapping(display_, map, sizeof map);
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) map[i] = static_cast<unsigned char>(i + 1);
    if (leftHanded) std::swap(map[0], map[2]);
    ASSERT_EQ(XSetPointerMapping(display_, map, n), MappingSuccess);
    XSync(display_, False);
    settle();
  }
  static bool anyButtonState() {
    bool any = false;
    for (int s = 0; s < 4; ++s) any |= Mouse::get(Mouse::PRIMARY, static_cast<Mouse::ButtonState>(s));
    return any;
  }
};

TEST_F(ButtonMappingTest, ClicksCountAsPrimaryByTheMapping) {
  struct Case {
    bool leftHanded;
    unsigned physical;
    bool primary;
  };
  const Case cases[] = {
      {false, 1, true}, {false, 3, false}, {false, 2, false},
      {true, 3, true},  {true, 1, false},  {true, 2, false},
      {false, 1, true},  // back to the default mapping
  };
  for (const Case& c : cases) {
    setMapping(c.leftHanded);
    Mouse::refresh();
    button(c.physical, true);
    button(c.physical, false);
    settle();
    const bool pushed = Mouse::get(Mouse::PRIMARY, Mouse::PUSHED);
    const bool released = Mouse::get(Mouse::PRIMARY, Mouse::RELEASED);
    EXPECT_EQ(pushed, c.primary) << "left-handed " << c.leftHanded << ", button " << c.physical;
    EXPECT_EQ(released, c.primary) << "left-handed " << c.leftHanded << ", button " << c.physical;
  }
}

TEST_F(ButtonMappingTest, TimedEventsNameTheButtonByTheMapping) {
  // Physical button -> the number its events carry, right- and left-handed.
  struct Case {
    bool leftHanded;
    unsigned physical;
    int logical;
  };
  const Case cases[] = {{false, 1, 1}, {false, 3, 3}, {false, 2, 2}, {true, 3, 1}, {true, 1, 3}, {true, 2, 2}};
  for (const Case& c : cases) {
    setMapping(c.leftHanded);
    Input::flushEvents();
    button(c.physical, true);
    button(c.physical, false);
    settle();
    std::vector<InputEvent> buttons;
    for (InputEvent e; Input::nextEvent(e);)
      if (e.kind == InputEvent::BUTTON_DOWN || e.kind == InputEvent::BUTTON_UP) buttons.push_back(e);
    ASSERT_EQ(buttons.size(), 2u) << "left-handed " << c.leftHanded << ", button " << c.physical;
    EXPECT_EQ(buttons[0].kind, InputEvent::BUTTON_DOWN);
    EXPECT_EQ(buttons[1].kind, InputEvent::BUTTON_UP);
    for (const InputEvent& e : buttons)
      EXPECT_EQ(e.code, c.logical) << "left-handed " << c.leftHanded << ", button " << c.physical;
  }
  setMapping(false);
}

TEST_F(ButtonMappingTest, PrimaryHeldAtStartReadsReleasedAfterItsRelease) {
  for (bool leftHanded : {false, true}) {
    setMapping(leftHanded);
    const unsigned primary = leftHanded ? 3 : 1;
    button(primary, true);
    settle();
    // A listener started now finds the button already down ...
    Input::stopListener();
    Input::startListener();
    ASSERT_TRUE(Mouse::get(Mouse::PRIMARY, Mouse::PRESSED)) << "left-handed " << leftHanded;
    // ... and sees it go up.
    button(primary, false);
    settle();
    EXPECT_TRUE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::RELEASED); }))
        << "left-handed " << leftHanded;
    Mouse::refresh();
    // Up for good: no step sets PRESSED again.
    EXPECT_FALSE(waitFor([] { return Mouse::get(Mouse::PRIMARY, Mouse::PRESSED); },
                         std::chrono::milliseconds(50)))
        << "left-handed " << leftHanded;
  }
}

}  // namespace
