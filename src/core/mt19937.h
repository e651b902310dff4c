#pragma once
// The Mersenne Twister MT19937, after the published reference code (624-word state).
// The state is process-wide and owned by this file; only the main thread draws.
#include <cstdint>

namespace Oculomata {
namespace MT19937 {

// Seeds the state from one 32-bit value.
void init_genrand(uint32_t seed);
// Seeds the state from an array of keys.
void init_by_array(const uint32_t* keys, int length);
// The next 32-bit output; seeds with 5489 first when nothing seeded the state yet.
uint32_t genrand_int32();
// [0, 2^31 - 1].
int32_t genrand_int31();
// [0, 1].
double genrand_real1();
// [0, 1).
double genrand_real2();
// (0, 1).
double genrand_real3();
// [0, 1) with 53-bit resolution.
double genrand_res53();

}  // namespace MT19937
}  // namespace Oculomata
