/*
 * Scales 32-bit draws from the shared MT19937 state to reals and whole numbers. Each call that
 * returns a number takes one draw, so after seeding the results depend only on the order and
 * arguments of the calls.
 */
#include "core/random.h"

#include <cstdlib>
#include <ctime>

#include "core/exception.h"
#include "core/mt19937.h"

namespace Oculomata {

namespace {
// This is 2 to the power -32, so the largest draw, 4294967295, lands just below 1.
constexpr double kTwoToMinus32 = 2.3283064365386963e-10;
double draw() { return static_cast<double>(MT19937::genrand_int32()); }
}  // namespace

double random() { return draw() * kTwoToMinus32; }

double random(double x) { return draw() * (x * kTwoToMinus32); }

// The cast drops the fraction: with n = 6, a draw of 2147483648 is scaled to 3.0 and gives 3.
int random(int n) { return static_cast<int>(draw() * (n * kTwoToMinus32)); }

double random(double min, double max) {
  if (max - min < 0) throw Exception("min exceeds max in random(min, max)");
  return min + draw() * ((max - min) * kTwoToMinus32);
}

void randomize(unsigned long seed) {
  std::srand(static_cast<unsigned>(seed));
  MT19937::init_genrand(static_cast<uint32_t>(seed));
}

void randomize() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // The time has a resolution of one second, so two runs seeded within the same second repeat the
  // same sequence.
  MT19937::init_genrand(static_cast<uint32_t>(std::time(nullptr)));
}

}  // namespace Oculomata
