// The overlay slots: plain function pointers, zero before any static initialiser runs, so a
// slot may be filled from another file's initialiser in any order.
#include "canvas/overlays.h"

namespace Oculomata {
namespace Overlays {

namespace {
void (*slots[SLOT_COUNT])() = {};
}  // namespace

void fill(Slot slot, void (*draw)()) {
  if (slot >= 0 && slot < SLOT_COUNT) slots[slot] = draw;
}

void draw(Slot slot) {
  if (slot >= 0 && slot < SLOT_COUNT && slots[slot]) slots[slot]();
}

}  // namespace Overlays
}  // namespace Oculomata
