#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The arithmetic of swap pacing that every platform shares; pure, no OS calls, times in one
// unit of the caller's (ns, or counter ticks).
//
// Whether buffer swaps really wait for the display's retrace. A driver can accept a swap
// interval of one and then ignore it (vblank_mode=0, driver settings, some compositors);
// its swaps then come as fast as they are made. A few swaps are timed after one that
// settles the queue: on a display that waits, k swaps take at least k - 2.5 periods (a
// driver may queue two swaps before the first blocks, and the first may already be due).
//
// The virtual retrace clock, where the display does not pace swaps: ticks every period from
// an origin (tick 0), and a swap returns at the first tick after it finished, as on a
// display that waits for its vertical retrace.
#include <cstdint>
#include <vector>

namespace Oculomata {

// The swaps timed by the check, after the one that settles.
constexpr int kCheckedSwaps = 6;

// stamps: the time before the first timed swap, then the time after each; period: the
// mode's retrace period. False when the swaps did not wait for the retrace, or when the
// stamps are too few or out of order to tell.
bool swapsWaitForRetrace(const std::vector<uint64_t>& stamps, double period);

// The first tick strictly after now of the virtual retrace clock that started at origin
// (a time before origin counts as origin); now itself where period is not positive.
uint64_t nextVirtualTick(uint64_t origin, uint64_t now, double period);

}  // namespace Oculomata
