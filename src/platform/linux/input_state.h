#pragma once
// Linux input tables shared between the X listener (input_listener.cpp), the key bindings
// (key_bindings.cpp) and the query side (input_tables.cpp). Every datum is an atomic word or
// byte: the listener sets, the main thread reads and clears, and neither loses the other's change.
#include <cstdint>

namespace Oculomata {
namespace LinuxInput {

// The raw key map (one bit per X keycode, 256 keys), written by the listener from key events.
void setKeyDown(unsigned keycode, bool down);
// Whether the raw key map has the key down.
bool keyDown(unsigned keycode);
// Replaces the raw key map with XQueryKeymap's 32 bytes.
void seedKeyMap(const char keys[32]);

// Binding of one KeyCode (0 to 127) to an X keycode; 0 leaves it unbound.
void bindKey(int code, unsigned keycode);
// The X keycode bound to code, 0 when unbound.
unsigned boundKeycode(int code);
// Every code unbound.
void clearBindings();

// The raw primary-button state, written by the listener from button events.
void setButtonDown(bool down);
// One mouse step for the primary button: rows and latches, from the raw state.
void buttonStep();
// Whether the raw state has the primary button down.
bool buttonHeld();

// The pointer position with a warp generation: the main thread bumps the generation when it
// asks for a warp, and a position read before the warp is never stored over it.
struct PointerSlot {
  int x, y;
  uint32_t generation;
};
PointerSlot loadPointer();
// Stores (x, y) only when the slot still holds the generation the caller saw; false otherwise.
bool storePointerIf(uint32_t generation, int x, int y);
// Stores (x, y) with the next generation and returns it (a warp request).
uint32_t requestPointer(int x, int y);

// Called after every key step and after key events are queued (listener thread; the main
// thread at most before the listener starts): wakes a main thread waiting in
// APIKeyboardProperties::waitForChange or APIInputProperties::waitForKeyEvent.
void keysStepped();

// Clears the raw maps, every key row, every button byte (not the bindings).
void clearTables();

}  // namespace LinuxInput
}  // namespace Oculomata
