// Accumulating kernels: add an operand's value to (or subtract it from) every element of
// this matrix's region. Loops walk the target row by row, operands with their own stride.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/exception.h"
#include "matrix/matrix.h"
#include "matrix/row_kernels.h"

namespace Oculomata {

Matrix& Matrix::add(double s, bool plus) {
  const elem_ptr t(*this);
  for (int i = 1; i <= t.rows; i++) MatrixRows::addScalar(t.row(i), cols_, s, plus);
  return *this;
}

Matrix& Matrix::add(const Matrix& a, bool plus) {
  if (!check_size_equal(a)) throwSizeMismatch();
  const elem_ptr t(*this), p(a);
  for (int i = 1; i <= rows_; i++) MatrixRows::add(t.row(i), p.row(i), cols_, plus);
  return *this;
}

Matrix& Matrix::mul(const Matrix& a, double s, bool plus) {
  if (!check_size_equal(a)) throwSizeMismatch();
  const elem_ptr t(*this), p(a);
  for (int i = 1; i <= rows_; i++) MatrixRows::mulScalar(t.row(i), p.row(i), cols_, s, plus);
  return *this;
}

Matrix& Matrix::div(const Matrix& a, double s, bool plus) {
  if (!check_size_equal(a)) throwSizeMismatch();
  const elem_ptr t(*this), p(a);
  for (int i = 1; i <= rows_; i++) MatrixRows::divScalar(t.row(i), p.row(i), cols_, s, plus);
  return *this;
}

Matrix& Matrix::mul_mask(const Matrix& a, const Matrix& b, bool plus) {
  if (!check_size_equal(a) || !check_size_equal(b)) throwSizeMismatch();
  const elem_ptr t(*this), p(a), q(b);
  for (int i = 1; i <= rows_; i++) MatrixRows::mulMask(t.row(i), p.row(i), q.row(i), cols_, plus);
  return *this;
}

Matrix& Matrix::div_mask(const Matrix& a, const Matrix& b, bool plus) {
  if (!check_size_equal(a) || !check_size_equal(b)) throwSizeMismatch();
  const elem_ptr t(*this), p(a), q(b);
  for (int i = 1; i <= rows_; i++) MatrixRows::divMask(t.row(i), p.row(i), q.row(i), cols_, plus);
  return *this;
}

Matrix& Matrix::pow_mask(const Matrix& a, double e, bool plus) {
  if (!check_size_equal(a)) throwSizeMismatch();
  const elem_ptr t(*this), p(a);
  for (int i = 1; i <= rows_; i++) MatrixRows::powMask(t.row(i), p.row(i), cols_, e, plus);
  return *this;
}

namespace {
// t +- a b over the column band [j0, j0 + w) and the inner band [k0, k0 + kw). The sum
// for every element still runs over k in increasing order, one product at a time, so the
// result is the same as a plain row-by-row loop; the bands only keep b in cache.
void productBand(const Matrix::elem_ptr& t, const Matrix::elem_ptr& a, const Matrix::elem_ptr& b,
                 int rows, int j0, int w, int k0, int kw, bool plus) {
  const double sign = plus ? 1.0 : -1.0;
  int i = 1;
  for (; i + 1 <= rows; i += 2) {
    double* t0 = t.row(i) + j0;
    double* t1 = t.row(i + 1) + j0;
    const double* a0 = a.row(i);
    const double* a1 = a.row(i + 1);
    int k = k0;
    for (; k + 3 < k0 + kw; k += 4) {
      const double* b0 = b.row(k + 1) + j0;
      const double* b1 = b.row(k + 2) + j0;
      const double* b2 = b.row(k + 3) + j0;
      const double* b3 = b.row(k + 4) + j0;
      const double x0 = sign * a0[k], x1 = sign * a0[k + 1], x2 = sign * a0[k + 2], x3 = sign * a0[k + 3];
      const double y0 = sign * a1[k], y1 = sign * a1[k + 1], y2 = sign * a1[k + 2], y3 = sign * a1[k + 3];
      for (int j = 0; j < w; j++) {
        const double c0 = b0[j], c1 = b1[j], c2 = b2[j], c3 = b3[j];
        t0[j] = (((t0[j] + x0 * c0) + x1 * c1) + x2 * c2) + x3 * c3;
        t1[j] = (((t1[j] + y0 * c0) + y1 * c1) + y2 * c2) + y3 * c3;
      }
    }
    for (; k < k0 + kw; k++) {
      const double* bk = b.row(k + 1) + j0;
      const double x = sign * a0[k], y = sign * a1[k];
      for (int j = 0; j < w; j++) {
        t0[j] += x * bk[j];
        t1[j] += y * bk[j];
      }
    }
  }
  for (; i <= rows; i++) {
    double* t0 = t.row(i) + j0;
    const double* a0 = a.row(i);
    for (int k = k0; k < k0 + kw; k++) {
      const double* bk = b.row(k + 1) + j0;
      const double x = sign * a0[k];
      for (int j = 0; j < w; j++) t0[j] += x * bk[j];
    }
  }
}
}  // namespace

Matrix& Matrix::mul(const Matrix& a, const Matrix& b, bool plus) {
  if (!a.check_size_mul(b) || rows_ != a.getRows() || cols_ != b.getCols()) throwSizeMismatch();
  const elem_ptr t(*this), p(a), q(b);
  // The target is written while the operands are read: work on a copy of a shared operand.
  if (p.base == t.base || q.base == t.base) {
    const Matrix ca(a), cb(b);
    return mul(ca, cb, plus);
  }
  constexpr int kColBand = 256, kInnerBand = 128;
  const int inner = a.getCols();
  for (int j0 = 0; j0 < cols_; j0 += kColBand) {
    const int w = std::min(kColBand, cols_ - j0);
    for (int k0 = 0; k0 < inner; k0 += kInnerBand)
      productBand(t, p, q, rows_, j0, w, k0, std::min(kInnerBand, inner - k0), plus);
  }
  return *this;
}

Matrix& Matrix::pow(const Matrix& a, double n, bool plus) {
  if (!(n >= 0) || n != std::floor(n)) throw Exception(typeid(*this), "EXPRESSION ERROR", "Matrix must powered by int.");
  if (a.getRows() != a.getCols() || !check_size_equal(a)) throwSizeMismatch();
  Matrix result(a.getRows(), a.getCols());
  if (n == 0) {
    for (int i = 1; i <= result.rows_; i++) result(i, i) = 1.0;
  } else {
    result = a;
    for (double step = 1; step < n; step++) result = result * a;
  }
  return add(result, plus);
}

}  // namespace Oculomata
