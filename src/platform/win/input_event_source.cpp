// Key and button messages into the event queue, stamped with the performance counter when
// the pump takes them; and the pump run on request of the event queue.
#include "input_event_source.h"

#include "input/input_events.h"
#include "input/keyboard.h"
#include "key_bindings.h"
#include "platform/input_properties.h"

namespace Oculomata {
namespace WinInput {

namespace {
void queueKey(WPARAM vk, bool down, const MSG& m, const Clock& read) {
  const InputEvent::Kind kind = down ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
  if (vk == KeyBindings::kNoKey || vk > 255) return;
  for (int code = 0; code < 128; ++code)
    if (KeyBindings::of(code) == vk) InputEvents::push(kind, code, read, static_cast<unsigned long>(m.time));
}

void queueButton(int button, bool down, const MSG& m, const Clock& read) {
  InputEvents::push(down ? InputEvent::BUTTON_DOWN : InputEvent::BUTTON_UP, button, read,
                    static_cast<unsigned long>(m.time));
}
}  // namespace

void queueMessage(const MSG& m, const Clock& read) {
  // Bit 30 of a key-down's lParam: the key was already down, so this is an auto-repeat.
  const bool repeat = (m.lParam & (1L << 30)) != 0;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!repeat) queueKey(m.wParam, true, m, read);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      queueKey(m.wParam, false, m, read);
      break;
    case WM_LBUTTONDOWN: queueButton(1, true, m, read); break;
    case WM_LBUTTONUP: queueButton(1, false, m, read); break;
    case WM_MBUTTONDOWN: queueButton(2, true, m, read); break;
    case WM_MBUTTONUP: queueButton(2, false, m, read); break;
    case WM_RBUTTONDOWN: queueButton(3, true, m, read); break;
    case WM_RBUTTONUP: queueButton(3, false, m, read); break;
    default: break;
  }
}

}  // namespace WinInput

// No listener here: the messages waiting now are taken, one pump step each, exactly as key
// queries take them (escape's key-down ends the program). A bound keeps a stream of
// regenerated messages from holding the caller.
void APIInputProperties::pollEvents() {
  MSG m;
  for (int i = 0; i < 1024 && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); ++i)
    APIKeyboardProperties::get(Keyboard::UNBOUND, Keyboard::PRESSED);
}

// The pump reads messages whenever asked: keys can always come.
bool APIInputProperties::keysCanArrive() { return true; }

// Sleeps until a message is there for the next pump step to take (one seen but not yet taken
// wakes too), or the time is up; at most a tenth of a second at once.
void APIInputProperties::waitForKeyEvent(unsigned long, double maxMs) {
  const DWORD ms = maxMs < 0 || maxMs >= 100 ? 100 : static_cast<DWORD>(maxMs + 0.999);
  MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace Oculomata
