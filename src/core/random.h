#pragma once
// Uniform random numbers from MT19937. Main thread only.
// Note: with `using namespace Oculomata`, write Oculomata::random() to avoid POSIX ::random().

namespace Oculomata {

// [0, 1).
double random();
// [0, x) for x > 0.
double random(double x);
// 0 to n - 1 for n > 0; 0 for n <= 1.
int random(int n);
// [min, max); throws when max < min.
double random(double min, double max);
// Seeds both generators (the runtime's rand and MT19937) with seed.
void randomize(unsigned long seed);
// Seeds both generators with the current time in seconds.
void randomize();

}  // namespace Oculomata
