/*
 * Forwards seeding and drawing to one shared generator and scales its 32-bit outputs to the other
 * ranges, so every draw here advances the same sequence.
 */
#include "core/mt19937.h"

#include "core/mt19937_generator.h"

namespace Oculomata {
namespace MT19937 {

namespace {
// The process-wide generator; only the main thread draws (see the header).
Generator generator;
Generator& state() { return generator; }
}  // namespace

void init_genrand(uint32_t s) { state().init_genrand(s); }

void init_by_array(const uint32_t* init_key, int key_length) { state().init_by_array(init_key, key_length); }

uint32_t genrand_int32() { return state().genrand_int32(); }

int32_t genrand_int31() { return static_cast<int32_t>(genrand_int32() >> 1); }
double genrand_real1() { return genrand_int32() * (1.0 / 4294967295.0); }
double genrand_real2() { return genrand_int32() * (1.0 / 4294967296.0); }
// The added 0.5 keeps both ends out: output 0 gives 0.5 / 2^32.
double genrand_real3() { return (static_cast<double>(genrand_int32()) + 0.5) * (1.0 / 4294967296.0); }
double genrand_res53() {
  // The first draw supplies the upper 27 bits and the second the lower 26, so a * 2^26 + b is at
  // most 2^53 - 1.
  const uint32_t a = genrand_int32() >> 5, b = genrand_int32() >> 6;
  return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

}  // namespace MT19937
}  // namespace Oculomata
