// Rearrangements: exchange, circular shift, transpose, quarter turns, reshape, row append.
// Those that change the layout build one temporary and swap it in.
#include <climits>
#include <cstring>
#include <utility>
#include <typeinfo>

#include "core/exception.h"
#include "matrix/matrix.h"

namespace Oculomata {

// Rebuilds a matrix with its elements in new places: each operation that moves them fills a
// temporary and finishes through swap, which trades storage when both sides own theirs and copies
// elements otherwise. reshape needs no temporary, as it changes the shape and leaves the elements
// where they are. exchangeStorage leaves op_ alone, so it suits only matrices whose op_ already
// agrees, which swap checks first.
void Matrix::exchangeStorage(Matrix& m) {
  std::swap(rows_, m.rows_);
  std::swap(cols_, m.cols_);
  std::swap(size_, m.size_);
  std::swap(elements_, m.elements_);
  std::swap(hasInstance_, m.hasInstance_);
}

Matrix& Matrix::swap(Matrix& m) {
  if (&m == this) {
    if (!has_instance()) throwNoMemory();
    return *this;
  }
  // Storage may be traded only when both are plain INSTANCE matrices holding their own; otherwise
  // values are copied through temp, because the first assignment overwrites this matrix.
  const bool ownsBoth = hasInstance_ && m.hasInstance_ && op_ == INSTANCE && m.op_ == INSTANCE;
  if (ownsBoth) {
    exchangeStorage(m);
    return *this;
  }
  if (!has_instance() || !m.has_instance()) throwNoMemory();
  Matrix temp(*this);
  *this = m;
  m = temp;
  return *this;
}

namespace {
// r reduced into 0 .. n-1 for any sign of r (n > 0).
int wrap(int r, int n) {
  const int m = r % n;
  return m < 0 ? m + n : m;
}
}  // namespace

Matrix& Matrix::slide(int dr, int dc) {
  if (!has_instance()) throwNoMemory();
  const int R = rows_, S = cols_;
  // Positive shifts go down and right. A shift of -1 over 5 columns gives cs = 4: one element goes
  // to the last column and four move to the front.
  const int rs = wrap(dr, R), cs = wrap(dc, S);
  Matrix temp(R, S);
  const elem_ptr src(*this);
  const size_t head = sizeof(double) * static_cast<size_t>(S - cs);
  const size_t tail = sizeof(double) * static_cast<size_t>(cs);
  for (int i = 0; i < R; i++) {
    const double* from = src.row(i + 1);
    double* to = temp.elements_ + static_cast<long>((i + rs) % R) * S;
    std::memcpy(to + cs, from, head);
    std::memcpy(to, from + (S - cs), tail);
  }
  return swap(temp);
}

Matrix& Matrix::transpose() {
  if (!has_instance()) throwNoMemory();
  const int R = rows_, S = cols_;
  Matrix temp(S, R);
  const elem_ptr src(*this);
  for (int i = 0; i < R; i++) {
    const double* from = src.row(i + 1);
    for (int j = 0; j < S; j++) temp.elements_[static_cast<long>(j) * R + i] = from[j];
  }
  return swap(temp);
}

Matrix& Matrix::rot90(int n) {
  // Each step is a quarter turn counter-clockwise, so -1 becomes 3, one clockwise turn.
  const int q = wrap(n, 4);
  if (q == 0) return *this;
  if (!has_instance()) throwNoMemory();
  const int R = rows_, S = cols_;
  const elem_ptr src(*this);
  Matrix temp(q == 2 ? R : S, q == 2 ? S : R);
  const int TS = temp.cols_;
  for (int i = 0; i < R; i++) {
    const double* from = src.row(i + 1);
    for (int j = 0; j < S; j++) {
      long at;  // 0-based position in temp
      if (q == 1) at = static_cast<long>(S - 1 - j) * TS + i;            // counter-clockwise
      else if (q == 2) at = static_cast<long>(R - 1 - i) * TS + (S - 1 - j);
      else at = static_cast<long>(j) * TS + (R - 1 - i);                 // clockwise
      temp.elements_[at] = from[j];
    }
  }
  return swap(temp);
}

Matrix& Matrix::reshape(int rows, int cols) {
  if (!hasInstance_) throwNoMemory();
  if (rows <= 0) throw Exception(typeid(*this), "FORMAT ERROR", "Number of rows must be positive integer.");
  if (cols <= 0) throw Exception(typeid(*this), "FORMAT ERROR", "Number of columns must be positive integer.");
  // The long long product cannot wrap round to a matching size. Row order is kept: from 2 x 6 to 3
  // x 4, row 1, column 6 becomes row 2, column 2.
  if (static_cast<long long>(rows) * cols != size_) throwSizeMismatch();
  rows_ = rows;
  cols_ = cols;
  return *this;
}

Matrix& Matrix::catRow(Matrix& m) {
  const long long total = static_cast<long long>(rows_) + m.rows_;
  Matrix temp(total > INT_MAX ? -1 : static_cast<int>(total), cols_);
  const bool owners = hasInstance_ && m.hasInstance_ && op_ == INSTANCE && m.op_ == INSTANCE;
  if (!owners || cols_ != m.cols_)
    throw Exception(typeid(*this), "EXPRESSION ERROR", "Both cols must be same when cat Matrix in row.");
  Range top, bottom, all;
  // These statements set the ranges: for 2 and 3 rows, top is 1 to 2 and bottom 3 to 5.
  1 <= top <= rows_;
  rows_ + 1 <= bottom <= temp.rows_;
  1 <= all <= cols_;
  temp(top, all) = *this;
  temp(bottom, all) = m;
  return swap(temp);
}

}  // namespace Oculomata
