// Judging from their times whether swaps waited for the retrace.
#include "swap_check.h"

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

}  // namespace Oculomata
