/*
 * Computes a remainder through a 32-bit quotient and fills an array with a shuffled 0 .. n-1.
 */
#include "core/math_helpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Oculomata {
namespace Math {

double mod(double a, double b) {
  const double q = std::trunc(a / b);
  // Tested before the cast, which is undefined outside int32_t; NaN fails both comparisons and
  // also lands here.
  if (!(q >= INT32_MIN && q <= INT32_MAX)) return std::fmod(a, b);  // out of range or NaN
  return a - b * static_cast<int32_t>(q);
}

void setscramble(int* values, unsigned n) {
  if (n == 0) return;
  for (unsigned i = 0; i < n; i++) values[i] = -1;
  for (unsigned i = 0; i < n; i++) {
    // -1 marks a free slot; only i slots are taken, so the probe ends.
    unsigned p = static_cast<unsigned>(std::rand()) % n;
    while (values[p] != -1) p = (p + 1) % n;
    values[p] = static_cast<int>(i);
  }
}

}  // namespace Math
}  // namespace Oculomata
