// Judging from their times whether swaps waited for the retrace, and the ticks of the
// virtual retrace clock.
#include "platform/virtual_retrace.h"

#include <cmath>
#include <cstddef>

namespace Oculomata {

bool swapsWaitForRetrace(const std::vector<uint64_t>& stamps, double period) {
  if (stamps.size() < 2 || !(period > 0)) return false;
  for (std::size_t i = 1; i < stamps.size(); ++i)
    if (stamps[i] < stamps[i - 1]) return false;
  const double swaps = static_cast<double>(stamps.size() - 1);
  const double elapsed = static_cast<double>(stamps.back() - stamps.front());
  return elapsed >= (swaps - 2.5) * period;
}

uint64_t nextVirtualTick(uint64_t origin, uint64_t now, double period) {
  if (!(period > 0)) return now;
  const double elapsed = now > origin ? static_cast<double>(now - origin) : 0.0;
  const double ticks = std::floor(elapsed / period) + 1.0;
  return origin + static_cast<uint64_t>(std::llround(ticks * period));
}

}  // namespace Oculomata
