// The pointer mapping as the listener last read it.
#include "pointer_mapping.h"

namespace Oculomata {
namespace LinuxInput {

namespace {
// Logical button of each physical button (index 0 = physical button 1); 0 = disabled.
// Listener only.
unsigned char logicalOf[256];
int buttons = 0;
}  // namespace

void readPointerMapping(::Display* d) {
  unsigned char map[256];
  int n = XGetPointerMapping(d, map, static_cast<int>(sizeof map));
  if (n <= 0 || n > static_cast<int>(sizeof map)) {
    // No mapping given: every button is itself.
    for (int i = 0; i < 256; ++i) logicalOf[i] = static_cast<unsigned char>(i + 1);
    buttons = 255;
    return;
  }
  for (int i = 0; i < n; ++i) logicalOf[i] = map[i];
  buttons = n;
}

int logicalButton(int physical) {
  if (buttons == 0) return physical;  // never read: the unmapped default
  return physical >= 1 && physical <= buttons ? logicalOf[physical - 1] : 0;
}

}  // namespace LinuxInput
}  // namespace Oculomata
