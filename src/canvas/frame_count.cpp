// Counting missed refresh periods.
#include "canvas/frame_count.h"

#include <climits>
#include <cmath>

namespace Oculomata {

// Rounds an overrun to whole periods: with a 10 ms period and 2 asked, 34 ms gives floor(1.4 +
// 0.5) = 1.
int missedPeriods(double interval, int periods, double period) {
  if (!(period > 0)) return 0;
  const double over = std::floor((interval - periods * period) / period + 0.5);
  if (!(over > 0)) return 0;
  return over < INT_MAX ? static_cast<int>(over) : INT_MAX;
}

// With period 10 and tolerance 1, 11 ms gives ceil(1.0) - 1 = 0 and 12 ms gives 1.
int missedAfterStamp(double interval, double period, double tolerance) {
  if (!(period > 0)) return 0;
  const double over = std::ceil((interval - tolerance) / period) - 1.0;
  if (!(over > 0)) return 0;
  return over < INT_MAX ? static_cast<int>(over) : INT_MAX;
}

}  // namespace Oculomata
