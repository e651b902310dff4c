#pragma once
// Small numeric helpers.

namespace Oculomata {
namespace Math {

// a - b * q with q = a / b truncated to a 32-bit int: the remainder with the sign of a.
// Beyond the 32-bit quotient range (or b = 0) it is std::fmod(a, b).
double mod(double a, double b);
// Fills values[0 .. n-1] with a random permutation of 0 .. n-1 drawn from the runtime's rand().
void setscramble(int* values, unsigned n);

}  // namespace Math
}  // namespace Oculomata
