// The keyboard facade over the platform's key rows.
#include "input/keyboard.h"

#include <cctype>
#include <iterator>

#include "core/exception.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {
// Names by code, from the digit keys on: lower-case enum names, the main digits as digits.
const char* const kNames[] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "comma", "period", "slash",
    "pad_0", "pad_1", "pad_2", "pad_3", "pad_4", "pad_5", "pad_6", "pad_7", "pad_8", "pad_9",
    "return", "space", "escape", "up", "down", "left", "right",
    "shift", "control", "option", "minus", "unbound", "yen", "caret",
    "underscore", "semicolon", "colon", "left_bracket", "right_bracket", "at",
    "pad_comma", "pad_period", "pad_enter", "pad_plus", "pad_minus",
    "pad_multiply", "pad_divide", "pad_equal", "pad_clear",
    "backspace",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "tab", "delete", "home", "end", "page_up", "page_down",
    "equal", "quote", "backslash", "grave",
};
static_assert(std::size(kNames) == Keyboard::kKeyCount, "one name per key code");
}  // namespace

std::string Keyboard::keyName(KeyCode code) {
  const int c = static_cast<int>(code);
  if (c < 0 || c >= kKeyCount)
    throw Exception(typeid(Keyboard), "ARGUMENT ERROR", "No key has the code " + std::to_string(c) + ".");
  return kNames[c];
}

Keyboard::KeyCode Keyboard::keyCode(const std::string& name) {
  std::string lower = name;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (int c = 0; c < kKeyCount; ++c)
    if (lower == kNames[c]) return static_cast<KeyCode>(c);
  throw Exception(typeid(Keyboard), "ARGUMENT ERROR", "No key is named \"" + name + "\".");
}

void Keyboard::initialize() { APIKeyboardProperties::initialize(); }
void Keyboard::update() { APIKeyboardProperties::update(); }
void Keyboard::refresh() { APIKeyboardProperties::refresh(); }

bool Keyboard::get(KeyCode code, KeyState state) { return APIKeyboardProperties::get(code, state); }

namespace {
// Checks a wait's key and state before it starts.
void checkWaited(Keyboard::KeyCode code, int state) {
  if (code < Keyboard::NUM_1 || code >= Keyboard::kKeyCount || state < Keyboard::PRESSED || state > Keyboard::RELEASED)
    throw Exception(typeid(Keyboard), "ARGUMENT ERROR", "No such key or key state to wait for.");
}

// Asks reached() afresh after every change of the key rows, sleeping in between.
template <class Reached>
void waitUntil(Reached reached) {
  for (;;) {
    const unsigned long seen = APIKeyboardProperties::changes();
    if (reached()) return;
    if (!APIKeyboardProperties::waitForChange(seen))
      throw Exception(typeid(Keyboard), "API Error", "No input listener is running, so no key can be waited for.");
  }
}
}  // namespace

void Keyboard::wait(KeyCode code, bool state) {
  checkWaited(code, PRESSED);
  waitUntil([&] { return get(code, PRESSED) == state; });
}

void Keyboard::wait(KeyCode code, KeyState state) {
  checkWaited(code, state);
  // Only a press or release that comes after the call counts: an older latch is dropped.
  if (state == PUSHED || state == RELEASED) (void)get(code, state);
  waitUntil([&] { return get(code, state); });
}

bool Keyboard::allReleased() { return !APIKeyboardProperties::anyDown(); }

}  // namespace Oculomata
