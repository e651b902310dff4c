#pragma once
// Whether buffer swaps really wait for the display's retrace. A driver can accept a swap
// interval of one and then ignore it (vblank_mode=0, driver settings, some compositors);
// its swaps then come as fast as they are made. A few swaps are timed after one that
// settles the queue: on a display that waits, k swaps take at least k - 2.5 periods (a
// driver may queue two swaps before the first blocks, and the first may already be due).
// Pure: it is handed the times.
#include <cstdint>
#include <vector>

namespace Oculomata {

// The swaps timed by the check, after the one that settles.
constexpr int kCheckedSwaps = 6;

// stamps: the time before the first timed swap, then the time after each, in ns; period:
// the mode's retrace period in ns. False when the swaps did not wait for the retrace, or
// when the stamps are too few or out of order to tell.
bool swapsWaitForRetrace(const std::vector<uint64_t>& stamps, double period);

}  // namespace Oculomata
