#pragma once
// Pacing of buffer swaps. Where the GLX extension string offers swap control, a swap
// interval of one retrace is asked for (with X errors trapped), and a few timed swaps show
// whether the display really paces them (platform/virtual_retrace); if so it does.
// Otherwise swaps are paced by a virtual retrace clock (platform/virtual_retrace): ticks at
// the mode's rate from the moment the context was made, and a swap returns at the first
// tick after it finished, as on a display that waits for its vertical retrace: the wait sleeps with
// the finest timer slack and spins only the last stretch, as long as recent wake-ups
// have been late (spin_window). Main thread only.
#include <X11/Xlib.h>
#include <GL/glx.h>

#include <cstdint>

#include "platform/spin_window.h"

namespace Oculomata {

class SwapPacer {
public:
  // Chooses how to pace swaps of window on display at rate Hz; the context must be current.
  void start(::Display* display, int screen, GLXDrawable window, double rate);
  // Swaps and waits as the pacing demands.
  void swap();
  // True when the virtual retrace clock paces the swaps.
  bool virtualRetrace() const { return virtual_; }
  // Nanoseconds the last swap slept and spun waiting for its tick.
  uint64_t lastSleep() const { return slept_; }
  uint64_t lastSpin() const { return spun_; }
  // When the last swapped frame reached the screen, ns on CLOCK_MONOTONIC: the virtual
  // retrace tick it was paced to, or where the display paces, the time the swap returned.
  uint64_t lastTick() const { return lastTick_; }

private:
  ::Display* display_ = nullptr;
  GLXDrawable window_ = 0;
  bool virtual_ = true;
  uint64_t origin_ = 0;  // ns on CLOCK_MONOTONIC: the tick numbered 0
  double period_ = 0;    // ns between ticks
  uint64_t slept_ = 0, spun_ = 0;
  SpinWindow spinWindow_;  // how long before a tick the wait stops sleeping
  uint64_t lastTick_ = 0;
};

// Whether name is a whole word of the space-separated extension list.
bool hasExtension(const char* list, const char* name);

}  // namespace Oculomata
