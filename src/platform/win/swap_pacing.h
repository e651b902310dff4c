#pragma once
// Pacing of buffer swaps. A swap interval of one retrace is asked for; a few timed swaps
// then show whether the display really waits for its retrace. Where it does not (no swap
// control, or a virtual display), swaps are paced by a virtual retrace clock: ticks at the
// mode's rate from the moment pacing started, and a swap returns at the first tick after it
// finished. Main thread only.
#include <windows.h>

#include <cstdint>

namespace Oculomata {

class SwapPacer {
public:
  // Chooses how to pace swaps of dc at rate Hz; the context must be current on dc.
  void start(HDC dc, double rate);
  // Swaps and waits as the pacing demands.
  void swap();
  // True when the virtual retrace clock paces the swaps.
  bool virtualRetrace() const { return virtual_; }
  // When the last swapped frame reached the screen, in counter ticks: the virtual retrace
  // tick it was paced to, or where the display paces, the time the swap returned.
  int64_t lastTick() const { return lastTick_; }

private:
  HDC dc_ = nullptr;
  bool virtual_ = true;
  int64_t origin_ = 0;  // counter ticks: the tick numbered 0
  double period_ = 0;   // counter ticks between retraces
  int64_t lastTick_ = 0;
};

}  // namespace Oculomata
