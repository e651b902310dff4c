#pragma once
// Which virtual-key code each framework key number reads. Main thread only.
#include <cstdint>

namespace Oculomata {
namespace KeyBindings {

// Slot 0 of a key row: no key has virtual-key code 0, so a key bound here is never down.
constexpr uint8_t kNoKey = 0;

// Fills the table for the keyboard layout in use now.
void fill();
// The virtual-key code that key number code reads (kNoKey for codes that bind no key,
// including every code outside 0 to 127).
uint8_t of(int code);

}  // namespace KeyBindings
}  // namespace Oculomata
