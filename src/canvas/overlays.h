#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The overlays that every flip draws into the back buffer just before the swap, in a fixed
// order: the variable console, the canvas's own frame-rate readout, the pointer cross. The
// canvas knows them only by their slots; the rooms that own them fill the slots when their
// code is loaded, so a program that never links the console or the pointer draws neither.
//
// Threads: slots are filled during static initialisation or on the main thread, and read by
// the thread that flips (the main thread).
namespace Oculomata {
namespace Overlays {

// The slots filled from outside the canvas, named for what they draw.
enum Slot { CONSOLE, POINTER, SLOT_COUNT };

// Puts draw in the slot (null empties it); the last filling wins.
void fill(Slot slot, void (*draw)());
// Calls the slot's function, if the slot is filled.
void draw(Slot slot);

}  // namespace Overlays
}  // namespace Oculomata
