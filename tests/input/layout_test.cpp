// The key bindings follow a keyboard layout changed while the listener runs (setxkbmap on
// the test's own server).
#include "input_fixture.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string>

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::runCommand;

namespace {

class LayoutTest : public InputTest {
protected:
  // Switches the server's layout; false when setxkbmap failed.
  bool setLayout(const std::string& layout) {
    return runCommand("setxkbmap -display " + server_->display() + " " + layout + " >/dev/null 2>&1") == 0;
  }
  // Taps keycode and tells which of the codes it was reported as.
  Keyboard::KeyCode pushedAs(unsigned keycode, std::initializer_list<Keyboard::KeyCode> codes) {
    Input::refresh();
    tap(keycode);
    settle();
    Keyboard::KeyCode seen = Keyboard::UNBOUND;
    for (Keyboard::KeyCode c : codes)
      if (Input::get(c, Keyboard::PUSHED)) seen = c;
    return seen;
  }
};

TEST_F(LayoutTest, LettersFollowASwitchFromUsToFrench) {
  // The key positions as the US layout names them, taken before the switch.
  const unsigned posA = keycodeOf(XK_a), posQ = keycodeOf(XK_q), posW = keycodeOf(XK_w),
                 posZ = keycodeOf(XK_z);
  ASSERT_TRUE(posA && posQ && posW && posZ);
  const auto letters = {Keyboard::A, Keyboard::Q, Keyboard::W, Keyboard::Z};

  struct Case {
    const char* layout;
    unsigned position;
    Keyboard::KeyCode expected;
  };
  // French AZERTY swaps A with Q and Z with W; back on US they are where they were.
  const Case cases[] = {
      {"us", posA, Keyboard::A}, {"us", posQ, Keyboard::Q},
      {"fr", posA, Keyboard::Q}, {"fr", posQ, Keyboard::A},
      {"fr", posW, Keyboard::Z}, {"fr", posZ, Keyboard::W},
      {"us", posA, Keyboard::A}, {"us", posZ, Keyboard::Z},
  };
  std::string current;
  for (const Case& c : cases) {
    if (current != c.layout) {
      ASSERT_TRUE(setLayout(c.layout)) << c.layout;
      current = c.layout;
    }
    EXPECT_EQ(pushedAs(c.position, letters), c.expected)
        << "layout " << c.layout << ", key at X keycode " << c.position;
  }
}

TEST_F(LayoutTest, LettersFollowASwitchBetweenTheLayoutsOfOneKeymap) {
  const unsigned posA = keycodeOf(XK_a), posQ = keycodeOf(XK_q), posW = keycodeOf(XK_w),
                 posZ = keycodeOf(XK_z);
  ASSERT_TRUE(posA && posQ && posW && posZ);
  const auto letters = {Keyboard::A, Keyboard::Q, Keyboard::W, Keyboard::Z};
  struct Case {
    const char* layouts;
    unsigned group;  // the layout switched to, from 0
    unsigned position;
    Keyboard::KeyCode expected;
  };
  // One keymap with two layouts; a group switch (as a layout toggle key makes) changes which
  // one the keys follow, without a new map.
  const Case cases[] = {
      {"us,fr", 0, posA, Keyboard::A}, {"us,fr", 1, posA, Keyboard::Q}, {"us,fr", 1, posZ, Keyboard::W},
      {"us,fr", 0, posQ, Keyboard::Q}, {"fr,us", 0, posQ, Keyboard::A}, {"fr,us", 1, posQ, Keyboard::Q},
      {"fr,us", 1, posW, Keyboard::W}, {"fr,us", 0, posW, Keyboard::Z},
  };
  std::string current;
  for (const Case& c : cases) {
    if (current != c.layouts) {
      ASSERT_TRUE(setLayout(std::string("-layout ") + c.layouts)) << c.layouts;
      current = c.layouts;
    }
    ASSERT_TRUE(XkbLockGroup(display_, XkbUseCoreKbd, c.group));
    XSync(display_, False);
    EXPECT_EQ(pushedAs(c.position, letters), c.expected)
        << "layouts " << c.layouts << ", group " << c.group << ", key at X keycode " << c.position;
  }
}

}  // namespace
