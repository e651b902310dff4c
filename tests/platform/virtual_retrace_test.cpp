// Whether timed swaps show a display that waits for its retrace, and the ticks of the
// virtual retrace clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/virtual_retrace.h"

using namespace Oculomata;

namespace {
// Stamps of swaps made at the given offsets (ns) from a start at 1 s.
std::vector<uint64_t> stamps(std::initializer_list<double> offsets) {
  // The start itself is the first stamp, so n offsets give n + 1 stamps, and an empty list gives a
  // single stamp with no interval to judge.
  std::vector<uint64_t> out{1000000000ull};
  // Offsets count from the start, not from the swap before. The cast drops the fraction of a
  // nanosecond: T becomes 16,666,666 and 2 * T becomes 33,333,333, so intervals meant to be equal
  // may differ by 1 ns.
  for (double o : offsets) out.push_back(1000000000ull + static_cast<uint64_t>(o));
  return out;
}
}  // namespace

TEST(SwapCheck, OnlySwapsThatWaitForTheRetraceAreTrusted) {
  const double T = 1e9 / 60.0;
  const struct {
    const char* name;
    std::vector<uint64_t> times;
    bool waits;
  } cases[] = {
      {"each swap a period", stamps({T, 2 * T, 3 * T, 4 * T, 5 * T, 6 * T}), true},
      {"the first swap already due", stamps({0.1 * T, 1.1 * T, 2.1 * T, 3.1 * T, 4.1 * T, 5.1 * T}), true},
      {"two queued, then paced", stamps({0.05 * T, 0.1 * T, 1.1 * T, 2.1 * T, 3.1 * T, 4.1 * T}), true},
      {"swaps ignore the interval", stamps({0.01 * T, 0.02 * T, 0.03 * T, 0.04 * T, 0.05 * T, 0.06 * T}), false},
      {"slow rendering, no retrace", stamps({0.5 * T, T, 1.5 * T, 2 * T, 2.5 * T, 3 * T}), false},
      {"a slow machine on a waiting display", stamps({1.5 * T, 3 * T, 5 * T, 6 * T, 7 * T, 9 * T}), true},
      {"stamps out of order", stamps({T, 0.5 * T, 3 * T, 4 * T, 5 * T, 6 * T}), false},
      {"no timed swap", stamps({}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(swapsWaitForRetrace(c.times, T), c.waits) << c.name;
  // These are the stamps of the first case, which pass with a real period, so the refusal can come
  // from the zero period alone.
  EXPECT_FALSE(swapsWaitForRetrace(stamps({T, 2 * T, 3 * T, 4 * T, 5 * T, 6 * T}), 0.0)) << "no period";
}

// The expected ticks are origin + k * period, rounded once at the end. One hour is 216,000
// periods, so the tick after it is 216,001 * T = 3,600,016,666,666.67, rounded to ...667. Adding
// up rounded periods of 16,666,667 would be about 72,000 ns late by then.
TEST(VirtualRetrace, ASwapReturnsAtTheFirstTickAfterIt) {
  const double T = 1e9 / 60.0;  // 16,666,666.67 ns
  const uint64_t origin = 5000000000ull;
  const struct {
    const char* name;
    uint64_t now;
    double period;
    uint64_t tick;
  } cases[] = {
      {"at the origin (rounded to the nearest unit)", origin, T, origin + 16666667},
      {"just after it", origin + 1, T, origin + 16666667},
      {"on a tick: the next one", origin + 16666667, T, origin + 33333333},
      {"between ticks", origin + 40000000, T, origin + 50000000},
      {"far on, without drift", origin + 3600000000000ull, T, origin + 3600016666667ull},
      {"before the origin", origin - 1000, T, origin + 16666667},
      {"a whole period in counter ticks", origin + 100, 10.0, origin + 110},
      {"no period", origin + 7, 0.0, origin + 7},
  };
  for (const auto& c : cases) EXPECT_EQ(nextVirtualTick(origin, c.now, c.period), c.tick) << c.name;
}
