#pragma once
// The keyboard facade: fixed key numbers and their names, the four questions a query can
// ask, and waits.
#include <string>

namespace Oculomata {

class Keyboard {
public:
  // The fixed key numbers. Windows' <winnt.h> defines DELETE as a macro: a program that
  // includes it first writes Keyboard::keyCode("delete"), or #undef DELETE.
#pragma push_macro("DELETE")
#undef DELETE
  // A key, by its fixed number.
  enum KeyCode {
    NUM_1 = 0, NUM_2, NUM_3, NUM_4, NUM_5, NUM_6, NUM_7, NUM_8, NUM_9, NUM_0,
    A = 10, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    COMMA = 36, PERIOD = 37, SLASH = 38,
    PAD_0 = 39, PAD_1, PAD_2, PAD_3, PAD_4, PAD_5, PAD_6, PAD_7, PAD_8, PAD_9,
    RETURN = 49, SPACE = 50, ESCAPE = 51, UP = 52, DOWN = 53, LEFT = 54, RIGHT = 55,
    SHIFT = 56, CONTROL = 57, OPTION = 58, MINUS = 59, UNBOUND = 60, YEN = 61, CARET = 62,
    UNDERSCORE = 63, SEMICOLON = 64, COLON = 65, LEFT_BRACKET = 66, RIGHT_BRACKET = 67, AT = 68,
    PAD_COMMA = 69, PAD_PERIOD = 70, PAD_ENTER = 71, PAD_PLUS = 72, PAD_MINUS = 73,
    PAD_MULTIPLY = 74, PAD_DIVIDE = 75, PAD_EQUAL = 76, PAD_CLEAR = 77,
    BACKSPACE = 78,
    F1 = 79, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    TAB = 91, DELETE = 92, HOME = 93, END = 94, PAGE_UP = 95, PAGE_DOWN = 96,
    // The keys whose unshifted legend is "=", "'", "\" and "`". On a US layout the first three
    // are the keys CARET, COLON and RIGHT_BRACKET also name: such codes read one key, each
    // with latches of its own, and a press of it is an event for each.
    EQUAL = 97, QUOTE = 98, BACKSLASH = 99, GRAVE = 100
  };
  // Codes 0 to kKeyCount - 1 name keys; the rest of 0 to 127 bind none.
  static constexpr int kKeyCount = GRAVE + 1;
#pragma pop_macro("DELETE")
  // PRESSED: down now. PREVIOUS: down at the update before. PUSHED / RELEASED: latches,
  // cleared by the query that reports them.
  enum KeyState { PRESSED = 0, PREVIOUS = 1, PUSHED = 2, RELEASED = 3 };

  // The key's name: its enum name in lower case ("a", "space", "return", "escape", "left",
  // "f1", "page_up", "pad_5"), the main digits as the digit ("1"). Throws "ARGUMENT ERROR"
  // for a code outside 0 to kKeyCount - 1.
  static std::string keyName(KeyCode code);
  // The code of a name keyName gives, in any letter case; throws "ARGUMENT ERROR" naming an
  // unknown name.
  static KeyCode keyCode(const std::string& name);

  // Clears the key tables and fills the key bindings.
  static void initialize();
  // One update step (run by the listener on every key event).
  static void update();
  // Answers one question about one key; never blocks. Main thread only.
  static bool get(KeyCode code, KeyState state);
  // Same as get.
  static bool getKey(KeyCode code, KeyState state) { return get(code, state); }
  // Drops pending pushed and released latches; PRESSED is unaffected.
  static void refresh();
  // Returns once the key is down (state true) or up (false), now or when it comes; sleeps
  // meanwhile. Throws Exception "API Error" when no key can ever change. Main thread only.
  static void wait(KeyCode code, bool state = true);
  // Returns once the key reaches state: PUSHED a press, RELEASED a release, either coming
  // after the call (its latch is then taken); PRESSED or PREVIOUS as their queries answer,
  // now or when it comes. Sleeps meanwhile; throws as the form above. Main thread only.
  static void wait(KeyCode code, KeyState state);
  // Whether no key at all is down. Main thread only.
  static bool allReleased();
};

}  // namespace Oculomata
