#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// One-row loops shared by the matrix kernels and the row-wise expression evaluator.
// Each works on n contiguous doubles; plus selects adding (true) or subtracting (false).
#include <cmath>

namespace Oculomata {
namespace MatrixRows {

// t = v.
inline void fill(double* t, int n, double v) {
  for (int j = 0; j < n; j++) t[j] = v;
}

// t +- a.
inline void add(double* t, const double* a, int n, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += a[j];
  else
    for (int j = 0; j < n; j++) t[j] -= a[j];
}

// t +- s.
inline void addScalar(double* t, int n, double s, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += s;
  else
    for (int j = 0; j < n; j++) t[j] -= s;
}

// t +- s * a.
inline void mulScalar(double* t, const double* a, int n, double s, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += s * a[j];
  else
    for (int j = 0; j < n; j++) t[j] -= s * a[j];
}

// t +- a / s.
inline void divScalar(double* t, const double* a, int n, double s, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += a[j] / s;
  else
    for (int j = 0; j < n; j++) t[j] -= a[j] / s;
}

// t +- a * b, element by element.
inline void mulMask(double* t, const double* a, const double* b, int n, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += a[j] * b[j];
  else
    for (int j = 0; j < n; j++) t[j] -= a[j] * b[j];
}

// t +- a / b, element by element.
inline void divMask(double* t, const double* a, const double* b, int n, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += a[j] / b[j];
  else
    for (int j = 0; j < n; j++) t[j] -= a[j] / b[j];
}

// t +- a^e, element by element.
inline void powMask(double* t, const double* a, int n, double e, bool plus) {
  if (plus)
    for (int j = 0; j < n; j++) t[j] += std::pow(a[j], e);
  else
    for (int j = 0; j < n; j++) t[j] -= std::pow(a[j], e);
}

}  // namespace MatrixRows
}  // namespace Oculomata
