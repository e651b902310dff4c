#pragma once
// The two enter keys. Windows reports both as VK_RETURN and keeps one key state for them; the
// key message's extended-key bit tells the keypad's from the main one. The pump notes each
// enter message it takes, and every update splits the VK_RETURN state between the main key
// (its own slot) and the keypad key (a slot no virtual key uses). Main thread only.
#include <windows.h>

#include <cstdint>

namespace Oculomata {
namespace EnterKeys {

// The key-row slot of the keypad enter key: 0x0E is an unassigned virtual-key code, so the
// system never reports anything there.
constexpr uint8_t kPadEnterSlot = 0x0E;

// Notes which enter key a key message taken from the queue pressed or released.
void take(const MSG& message);
// Splits a fresh keyboard-state row: VK_RETURN keeps the main key, kPadEnterSlot gets the
// keypad key. An enter key down with no message seen counts as the main key; the system
// saying no enter key is down releases both.
void split(BYTE row[256]);
// Both keys up.
void reset();

}  // namespace EnterKeys
}  // namespace Oculomata
