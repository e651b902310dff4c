#include <gtest/gtest.h>
#include <windows.h>
#undef DELETE  // <winnt.h>'s access right, not the key

#include <cstdio>
#include <map>
#include <set>

#include "enter_keys.h"
#include "input/input.h"
#include "key_bindings.h"
#include "platform/input_properties.h"

using namespace Oculomata;

namespace {
// Sets the thread's keyboard state for one virtual key, as a key event would.
void setKey(BYTE vk, bool down) {
  BYTE state[256];
  GetKeyboardState(state);
  state[vk] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

void releaseAll() {
  BYTE state[256] = {};
  SetKeyboardState(state);
}

// A window that counts the messages dispatched to it.
int dispatched = 0;
LRESULT CALLBACK countingProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= WM_USER) {
    ++dispatched;
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

HWND countingWindow() {
  static HWND window = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = countingProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KeyboardTestWindow";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "KeyboardTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  }();
  return window;
}

void drainQueue() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

class WinKeyboard : public ::testing::Test {
protected:
  void SetUp() override {
    drainQueue();
    releaseAll();
    Input::initialize();
    dispatched = 0;
  }
  void TearDown() override { releaseAll(); }
};
}  // namespace

TEST_F(WinKeyboard, BindsDigitsLettersKeypadAndNamedKeys) {
  for (int i = 0; i < 9; ++i) EXPECT_EQ(KeyBindings::of(Keyboard::NUM_1 + i), '1' + i);
  EXPECT_EQ(KeyBindings::of(Keyboard::NUM_0), '0');
  for (int i = 0; i < 26; ++i) EXPECT_EQ(KeyBindings::of(Keyboard::A + i), 'A' + i);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(KeyBindings::of(Keyboard::PAD_0 + i), 96 + i);
  const std::map<int, int> named = {
      {Keyboard::COMMA, 188},    {Keyboard::PERIOD, 190},   {Keyboard::SLASH, 191},
      {Keyboard::RETURN, 13},    {Keyboard::SPACE, 32},     {Keyboard::ESCAPE, 27},
      {Keyboard::UP, 38},        {Keyboard::DOWN, 40},      {Keyboard::LEFT, 37},
      {Keyboard::RIGHT, 39},     {Keyboard::SHIFT, 16},     {Keyboard::CONTROL, 17},
      {Keyboard::OPTION, VK_MENU}, {Keyboard::PAD_PERIOD, VK_DECIMAL},
      {Keyboard::PAD_ENTER, EnterKeys::kPadEnterSlot}, {Keyboard::PAD_PLUS, VK_ADD},
      {Keyboard::PAD_MINUS, VK_SUBTRACT}, {Keyboard::PAD_MULTIPLY, VK_MULTIPLY},
      {Keyboard::PAD_DIVIDE, VK_DIVIDE}, {Keyboard::PAD_EQUAL, VK_OEM_NEC_EQUAL},
      {Keyboard::PAD_CLEAR, VK_CLEAR},  {Keyboard::PAD_COMMA, VK_SEPARATOR},
      {Keyboard::UNBOUND, 0},
      {Keyboard::BACKSPACE, VK_BACK},   {Keyboard::TAB, VK_TAB},       {Keyboard::DELETE, VK_DELETE},
      {Keyboard::HOME, VK_HOME},        {Keyboard::END, VK_END},       {Keyboard::PAGE_UP, VK_PRIOR},
      {Keyboard::PAGE_DOWN, VK_NEXT},
  };
  for (const auto& [code, vk] : named) EXPECT_EQ(KeyBindings::of(code), vk) << "code " << code;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(KeyBindings::of(Keyboard::F1 + i), VK_F1 + i) << "F" << i + 1;
  for (int code : {-1, static_cast<int>(Keyboard::kKeyCount), 127, 128, 1000})
    EXPECT_EQ(KeyBindings::of(code), 0) << code;
}

// The punctuation keys follow their position on the layout in use (US here): the key right
// of "0" is minus, the next one "=" (the caret key of a Japanese keyboard), and so on.
TEST_F(WinKeyboard, BindsPunctuationByPosition) {
  const std::map<int, int> usLayout = {
      {Keyboard::MINUS, VK_OEM_MINUS},       {Keyboard::CARET, VK_OEM_PLUS},
      {Keyboard::SEMICOLON, VK_OEM_1},       {Keyboard::COLON, VK_OEM_7},
      {Keyboard::LEFT_BRACKET, VK_OEM_6},    {Keyboard::RIGHT_BRACKET, VK_OEM_5},
      {Keyboard::AT, VK_OEM_4},
  };
  for (const auto& [code, vk] : usLayout) EXPECT_EQ(KeyBindings::of(code), vk) << "code " << code;
  // The codes named after a legend read the key that types it, here the keys of CARET, COLON
  // and RIGHT_BRACKET for the first three.
  const std::map<int, int> legends = {
      {Keyboard::EQUAL, VK_OEM_PLUS}, {Keyboard::QUOTE, VK_OEM_7},
      {Keyboard::BACKSLASH, VK_OEM_5}, {Keyboard::GRAVE, VK_OEM_3},
  };
  for (const auto& [code, vk] : legends) EXPECT_EQ(KeyBindings::of(code), vk) << "code " << code;
  // Every binding is a slot of the 256-byte rows; apart from those legend codes, no two keys
  // read the same one (the two enter keys included: they keep separate state).
  std::map<int, int> owner;
  for (int code = 0; code < 128; ++code) {
    const int vk = KeyBindings::of(code);
    ASSERT_LT(vk, 256);
    if (vk == 0 || legends.count(code)) continue;
    auto [it, fresh] = owner.emplace(vk, code);
    EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code << " both read " << vk;
  }
}

TEST_F(WinKeyboard, HeldKeyLatchesOnePushAndOneRelease) {
  setKey('A', true);
  EXPECT_TRUE(Keyboard::get(Keyboard::A, Keyboard::PRESSED));
  EXPECT_TRUE(Keyboard::get(Keyboard::A, Keyboard::PUSHED));
  EXPECT_TRUE(Keyboard::get(Keyboard::A, Keyboard::PRESSED));
  EXPECT_FALSE(Keyboard::get(Keyboard::A, Keyboard::PUSHED));
  EXPECT_FALSE(Keyboard::get(Keyboard::A, Keyboard::RELEASED));
  setKey('A', false);
  EXPECT_FALSE(Keyboard::get(Keyboard::A, Keyboard::PRESSED));
  EXPECT_TRUE(Keyboard::get(Keyboard::A, Keyboard::RELEASED));
  EXPECT_FALSE(Keyboard::get(Keyboard::A, Keyboard::RELEASED));
  EXPECT_FALSE(Keyboard::get(Keyboard::A, Keyboard::PUSHED));
}

TEST_F(WinKeyboard, PreviousIsTheStateOneUpdateBefore) {
  setKey(VK_SPACE, true);
  // This query's update sees the press: the previous state is still up.
  EXPECT_FALSE(Keyboard::get(Keyboard::SPACE, Keyboard::PREVIOUS));
  EXPECT_TRUE(Keyboard::get(Keyboard::SPACE, Keyboard::PREVIOUS));
  setKey(VK_SPACE, false);
  EXPECT_TRUE(Keyboard::get(Keyboard::SPACE, Keyboard::PREVIOUS));
  EXPECT_FALSE(Keyboard::get(Keyboard::SPACE, Keyboard::PREVIOUS));
}

// Windows reports both enter keys as VK_RETURN; the extended-key bit of the key message tells
// the keypad's apart, and each keeps its own state and latches.
TEST_F(WinKeyboard, MainAndKeypadEnterKeepSeparateState) {
  HWND w = countingWindow();
  ASSERT_NE(w, nullptr);
  const LPARAM extended = 1 << 24;
  struct Case {
    const char* name;
    LPARAM flags;
    Keyboard::KeyCode pressed, other;
  } cases[] = {
      {"keypad enter", extended, Keyboard::PAD_ENTER, Keyboard::RETURN},
      {"main enter", 0, Keyboard::RETURN, Keyboard::PAD_ENTER},
  };
  for (const Case& c : cases) {
    // A real key press both queues the message and changes the key state.
    PostMessageA(w, WM_KEYDOWN, VK_RETURN, c.flags | 1);
    setKey(VK_RETURN, true);
    // Asking about the other key first neither answers for this one nor takes its latch.
    EXPECT_FALSE(Keyboard::get(c.other, Keyboard::PUSHED)) << c.name;
    EXPECT_TRUE(Keyboard::get(c.pressed, Keyboard::PUSHED)) << c.name;
    EXPECT_TRUE(Keyboard::get(c.pressed, Keyboard::PRESSED)) << c.name;
    EXPECT_FALSE(Keyboard::get(c.other, Keyboard::PRESSED)) << c.name;
    PostMessageA(w, WM_KEYUP, VK_RETURN, c.flags | 0xC0000001);
    setKey(VK_RETURN, false);
    EXPECT_FALSE(Keyboard::get(c.other, Keyboard::RELEASED)) << c.name;
    EXPECT_TRUE(Keyboard::get(c.pressed, Keyboard::RELEASED)) << c.name;
    EXPECT_FALSE(Keyboard::get(c.pressed, Keyboard::PRESSED)) << c.name;
    EXPECT_FALSE(Keyboard::get(c.pressed, Keyboard::PUSHED)) << c.name;
  }
  // Down with no message seen (the state set some other way): the main key.
  setKey(VK_RETURN, true);
  EXPECT_TRUE(Keyboard::get(Keyboard::RETURN, Keyboard::PRESSED));
  EXPECT_FALSE(Keyboard::get(Keyboard::PAD_ENTER, Keyboard::PRESSED));
}

TEST_F(WinKeyboard, TwoPressesBetweenQueriesGiveOnePush) {
  // Queries of other keys update the rows, so both presses of B are seen.
  setKey('B', true);
  Keyboard::get(Keyboard::C, Keyboard::PRESSED);
  setKey('B', false);
  Keyboard::get(Keyboard::C, Keyboard::PRESSED);
  setKey('B', true);
  Keyboard::get(Keyboard::C, Keyboard::PRESSED);
  EXPECT_TRUE(Keyboard::get(Keyboard::B, Keyboard::PUSHED));
  EXPECT_FALSE(Keyboard::get(Keyboard::B, Keyboard::PUSHED));
  EXPECT_TRUE(Keyboard::get(Keyboard::B, Keyboard::RELEASED));
  EXPECT_FALSE(Keyboard::get(Keyboard::B, Keyboard::RELEASED));
}

TEST_F(WinKeyboard, RefreshDropsLatchesButNotTheCurrentState) {
  setKey(VK_UP, true);
  Keyboard::get(Keyboard::DOWN, Keyboard::PRESSED);
  Input::refresh();
  // The refresh ran after the update that latched the push; the next update sees no change.
  EXPECT_FALSE(Keyboard::get(Keyboard::UP, Keyboard::PUSHED));
  EXPECT_TRUE(Keyboard::get(Keyboard::UP, Keyboard::PRESSED));
}

TEST_F(WinKeyboard, UnboundAndForeignCodesAreNeverDown) {
  BYTE state[256];
  for (BYTE& b : state) b = 0x80;
  SetKeyboardState(state);
  for (int code : {int(Keyboard::UNBOUND), int(Keyboard::kKeyCount), 127, 128, -5}) {
    for (int s = 0; s < 4; ++s) {
      EXPECT_FALSE(Keyboard::get(Keyboard::KeyCode(code), Keyboard::KeyState(s)))
          << "code " << code << " state " << s;
    }
  }
  EXPECT_FALSE(Keyboard::get(Keyboard::A, Keyboard::KeyState(4)));
  EXPECT_TRUE(Keyboard::get(Keyboard::A, Keyboard::PRESSED));
}

TEST_F(WinKeyboard, EachQueryTakesOneMessageAndDropsKeyMessages) {
  HWND w = countingWindow();
  ASSERT_NE(w, nullptr);
  PostMessageA(w, WM_USER, 0, 0);
  PostMessageA(w, WM_KEYDOWN, 'Q', 0);
  PostMessageA(w, WM_KEYUP, 'Q', 0);
  PostMessageA(w, WM_USER + 1, 0, 0);
  const int expected[] = {1, 1, 1, 2, 2};
  for (int want : expected) {
    Keyboard::get(Keyboard::Z, Keyboard::PRESSED);
    EXPECT_EQ(dispatched, want);
  }
  // An empty queue still re-reads the keyboard.
  setKey('Z', true);
  EXPECT_TRUE(Keyboard::get(Keyboard::Z, Keyboard::PRESSED));
}

TEST_F(WinKeyboard, EscapeKeyDownEndsTheProgramWithStatus128) {
  HWND w = countingWindow();
  ASSERT_NE(w, nullptr);
  // Taken by the query before any answer about escape.
  EXPECT_EXIT(
      {
        PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        Keyboard::get(Keyboard::ESCAPE, Keyboard::PUSHED);
      },
      ::testing::ExitedWithCode(128), "");
  // Behind another message it is the second query that ends the program.
  EXPECT_EXIT(
      {
        PostMessageA(w, WM_USER, 0, 0);
        PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        Keyboard::get(Keyboard::SPACE, Keyboard::PRESSED);
        std::fprintf(stderr, "first query returned\n");
        Keyboard::get(Keyboard::SPACE, Keyboard::PRESSED);
        std::fprintf(stderr, "second query returned\n");
      },
      ::testing::ExitedWithCode(128), "first query returned");
}

TEST_F(WinKeyboard, EscapeKeyUpAndOtherKeysDoNotEndTheProgram) {
  HWND w = countingWindow();
  PostMessageA(w, WM_KEYUP, VK_ESCAPE, 0);
  PostMessageA(w, WM_KEYDOWN, VK_SPACE, 0);
  PostMessageA(w, WM_CHAR, VK_ESCAPE, 0);
  for (int i = 0; i < 4; ++i) Keyboard::get(Keyboard::SPACE, Keyboard::PRESSED);
  SUCCEED();
}

TEST_F(WinKeyboard, MouseIsAbsent) {
  for (int b = 0; b < 3; ++b) {
    for (int s = 0; s < 4; ++s) {
      EXPECT_FALSE(APIMouseProperties::get(Mouse::ButtonCode(b), Mouse::ButtonState(s)));
    }
  }
  int x = 7, y = 7;
  APIMouseProperties::setPosition(100, 200);
  APIMouseProperties::getPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(APIInputProperties::isListening());
}
