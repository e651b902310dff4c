/*
 * Seeding fills the 624 state words, and draws then hand them out one by one, scrambled. When the
 * words run out, the whole block is renewed in place. mti_ is both the read position and the sign
 * that seeding is still due.
 */
#include "core/mt19937_generator.h"

namespace Oculomata {
namespace MT19937 {

namespace {
constexpr int M = 397;
constexpr uint32_t MATRIX_A = 0x9908b0dfUL;
constexpr uint32_t UPPER_MASK = 0x80000000UL;
constexpr uint32_t LOWER_MASK = 0x7fffffffUL;
}  // namespace

void Generator::init_genrand(uint32_t s) {
  mt_[0] = s;
  // Ends with mti_ at N, so the first draw after seeding renews the block before reading it.
  for (mti_ = 1; mti_ < N; mti_++) {
    mt_[mti_] = 1812433253UL * (mt_[mti_ - 1] ^ (mt_[mti_ - 1] >> 30)) + static_cast<uint32_t>(mti_);
  }
}

void Generator::init_by_array(const uint32_t* init_key, int key_length) {
  init_genrand(19650218UL);
  int i = 1, j = 0;
  // Takes the longer of the two lengths, so that every key word is mixed in even when there are
  // more than 624.
  for (int k = (N > key_length ? N : key_length); k; k--) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525UL)) + init_key[j] +
             static_cast<uint32_t>(j);
    i++;
    j++;
    if (i >= N) {
      mt_[0] = mt_[N - 1];
      i = 1;
    }
    if (j >= key_length) j = 0;
  }
  for (int k = N - 1; k; k--) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941UL)) - static_cast<uint32_t>(i);
    i++;
    if (i >= N) {
      mt_[0] = mt_[N - 1];
      i = 1;
    }
  }
  // A non-zero word guarantees that the state is not all zeros, from which the recurrence could
  // never leave.
  mt_[0] = 0x80000000UL;
}

uint32_t Generator::genrand_int32() {
  static const uint32_t mag01[2] = {0x0UL, MATRIX_A};
  uint32_t y;
  if (mti_ >= N) {
    if (mti_ == N + 1) init_genrand(5489UL);
    int kk;
    for (kk = 0; kk < N - M; kk++) {
      y = (mt_[kk] & UPPER_MASK) | (mt_[kk + 1] & LOWER_MASK);
      mt_[kk] = mt_[kk + M] ^ (y >> 1) ^ mag01[y & 0x1UL];
    }
    for (; kk < N - 1; kk++) {
      y = (mt_[kk] & UPPER_MASK) | (mt_[kk + 1] & LOWER_MASK);
      // kk + M would run past the end here, so the index wraps to words already renewed: kk = 227
      // reads mt_[0].
      mt_[kk] = mt_[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1UL];
    }
    y = (mt_[N - 1] & UPPER_MASK) | (mt_[0] & LOWER_MASK);
    mt_[N - 1] = mt_[M - 1] ^ (y >> 1) ^ mag01[y & 0x1UL];
    mti_ = 0;
  }
  y = mt_[mti_++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680UL;
  y ^= (y << 15) & 0xefc60000UL;
  y ^= (y >> 18);
  return y;
}

uint32_t Generator::below(uint32_t bound) {
  // Returns without using up a draw, and keeps a zero bound away from the modulo.
  if (bound <= 1) return 0;
  // 2^32 mod bound outputs at the bottom would make the low values likelier: redraw them.
  const uint32_t uneven = static_cast<uint32_t>(0u - bound) % bound;
  for (;;) {
    const uint32_t r = genrand_int32();
    // For bound 10, uneven is 6: outputs 0 to 5 are redrawn, leaving 4294967290 values, an exact
    // multiple of 10.
    if (r >= uneven) return r % bound;
  }
}

}  // namespace MT19937
}  // namespace Oculomata
