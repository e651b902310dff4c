// The Windows keyboard: no listener. Each query first takes at most one message of the
// thread's queue (the escape key's key-down ends the program with status 128, other key
// messages are dropped, the rest dispatched), then re-reads the keyboard; a wait for a key
// sleeps until a message is queued and queries again. Main thread only.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "enter_keys.h"
#include "input_event_source.h"
#include "key_bindings.h"
#include "platform/ending.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {
// The current and previous rows by virtual-key code (indexed by KeyState; the latch rows
// unused), a key counting as down when the top bit is set.
BYTE key[4][256];
// The previous, pushed and released rows again by key code (rows 1 to 3; row 0 unused):
// each code keeps latches of its own, so two codes that read one key (on a US layout EQUAL
// and CARET) each see every press, and a query of one never consumes the other's.
BYTE codeKey[4][128];

void pumpOneMessage() {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    WinInput::queueMessage(message, Clock());
    EnterKeys::take(message);
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      // The ending's work (the data first), then exit(), whose work gives the display back.
      Ending::runWork("escape");
      std::exit(128);
    }
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  APIKeyboardProperties::update();
}
}  // namespace

void APIKeyboardProperties::initialize() {
  std::memset(key, 0, sizeof key);
  std::memset(codeKey, 0, sizeof codeKey);
  EnterKeys::reset();
  KeyBindings::fill();
}

void APIKeyboardProperties::update() {
  BYTE* current = key[Keyboard::PRESSED];
  BYTE* previous = key[Keyboard::PREVIOUS];
  std::memcpy(previous, current, 256);
  if (!GetKeyboardState(current)) std::memset(current, 0, 256);
  current[KeyBindings::kNoKey] = 0;
  EnterKeys::split(current);
  for (int c = 0; c < Keyboard::kKeyCount; ++c) {
    const uint8_t v = KeyBindings::of(static_cast<Keyboard::KeyCode>(c));
    const BYTE changed = current[v] ^ previous[v];
    codeKey[Keyboard::PREVIOUS][c] = previous[v];
    codeKey[Keyboard::PUSHED][c] |= changed & current[v];
    codeKey[Keyboard::RELEASED][c] |= changed & previous[v];
  }
}

void APIKeyboardProperties::refresh() {
  std::memset(codeKey[Keyboard::PUSHED], 0, sizeof codeKey[0]);
  std::memset(codeKey[Keyboard::RELEASED], 0, sizeof codeKey[0]);
}

bool APIKeyboardProperties::anyDown() {
  pumpOneMessage();
  const BYTE* current = key[Keyboard::PRESSED];
  for (int v = 0; v < 256; ++v) {
    const bool mouseButton = v == VK_LBUTTON || v == VK_RBUTTON || v == VK_MBUTTON || v == VK_XBUTTON1 || v == VK_XBUTTON2;
    if (!mouseButton && (current[v] & 0x80)) return true;
  }
  return false;
}

// The rows change only when a query takes a message, so there is no count to keep: a waiter
// sleeps until a message is there for its next query to take.
unsigned long APIKeyboardProperties::changes() { return 0; }

bool APIKeyboardProperties::waitForChange(unsigned long) {
  // MWMO_INPUTAVAILABLE: a message already queued (seen but not yet taken) also wakes.
  MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  return true;
}

bool APIKeyboardProperties::get(Keyboard::KeyCode code, Keyboard::KeyState state) {
  pumpOneMessage();
  if (state < Keyboard::PRESSED || state > Keyboard::RELEASED) return false;
  const uint8_t v = KeyBindings::of(code);
  if (state == Keyboard::PRESSED) return (key[state][v] & 0x80) != 0;
  if (code < 0 || code >= Keyboard::kKeyCount) return false;
  // The code's own latch: reading it clears it, and no other code's.
  BYTE& cell = codeKey[state][code];
  const bool down = (cell & 0x80) != 0;
  cell = 0;
  return down;
}

}  // namespace Oculomata
