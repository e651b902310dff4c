#pragma once
// One MT19937 generator with its own state, after the published reference code: the
// framework's process-wide generator is one of these, and code that must not disturb it
// (seeded trial orders) keeps its own. Not shared between threads.
#include <cstdint>

namespace Oculomata {
namespace MT19937 {

// One MT19937 generator with its own state; not shared between threads.
class Generator {
public:
  // Unseeded: the first draw seeds with 5489, as the reference code does.
  Generator() = default;
  // Seeded with init_genrand(seed).
  explicit Generator(uint32_t seed) { init_genrand(seed); }

  // Seeds the state from one 32-bit value.
  void init_genrand(uint32_t seed);
  // Seeds the state from an array of keys.
  void init_by_array(const uint32_t* keys, int length);
  // The next 32-bit output.
  uint32_t genrand_int32();
  // An unbiased draw from 0 to bound - 1 (rejection of the uneven top), for bound >= 1.
  uint32_t below(uint32_t bound);

private:
  static constexpr int N = 624;
  uint32_t mt_[N] = {};
  int mti_ = N + 1;  // N + 1: not seeded yet
};

}  // namespace MT19937
}  // namespace Oculomata
