// Main and keypad enter told apart by the extended-key bit of their key messages.
#include "enter_keys.h"

namespace Oculomata {
namespace EnterKeys {

namespace {
// Which enter key is down, as the messages taken so far say. Main thread only.
bool mainDown = false;
bool padDown = false;

constexpr LPARAM kExtendedKey = 1 << 24;  // bit 24 of a key message's lParam
}  // namespace

void take(const MSG& message) {
  if (message.wParam != VK_RETURN) return;
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  if (!down && !up) return;
  bool& key = (message.lParam & kExtendedKey) ? padDown : mainDown;
  key = down;
}

void split(BYTE row[256]) {
  if (!(row[VK_RETURN] & 0x80)) {
    mainDown = padDown = false;
  } else if (!mainDown && !padDown) {
    mainDown = true;
  }
  row[VK_RETURN] = mainDown ? 0x80 : 0;
  row[kPadEnterSlot] = padDown ? 0x80 : 0;
}

void reset() { mainDown = padDown = false; }

}  // namespace EnterKeys
}  // namespace Oculomata
