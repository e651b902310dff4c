// Sampling two waves into a matrix: the grid of their sums.
#include <climits>
#include <vector>

#include "matrix/matrix.h"
#include "wave/wave.h"

namespace Oculomata {

namespace {
// Whole-number counts beyond int are refused by allocation like any non-positive count.
int count(int first, int last) {
  const long long n = static_cast<long long>(last) - first + 1;
  return n > INT_MAX ? -1 : static_cast<int>(n);
}
}  // namespace

Matrix Matrix::mesh(const Wave& rowWave, Range rows, const Wave& colWave, Range cols) {
  const int r0 = rows.int_floor(), r1 = rows.int_ceil();
  const int c0 = cols.int_floor(), c1 = cols.int_ceil();
  Matrix m;
  m.set(count(r0, r1), count(c0, c1));
  // Each wave is sampled once per position; the grid only adds.
  std::vector<double> colValues(static_cast<size_t>(m.cols_));
  for (int j = 0; j < m.cols_; j++) colValues[j] = colWave(static_cast<double>(c0) + j);
  for (int i = 0; i < m.rows_; i++) {
    const double r = rowWave(static_cast<double>(r0) + i);
    double* row = m.elements_ + static_cast<long>(i) * m.cols_;
    for (int j = 0; j < m.cols_; j++) row[j] = r + colValues[j];
  }
  return m;
}

Matrix Matrix::mesh(Range rows, Range cols) {
  const Waveform::LINEAR identity(1.0);
  return mesh(identity, rows, identity, cols);
}

Matrix Matrix::mesh(const Wave& rowWave, int rowCount, const Wave& colWave, int colCount) {
  Range rows, cols;
  1 <= rows <= rowCount;
  1 <= cols <= colCount;
  return mesh(rowWave, rows, colWave, cols);
}

}  // namespace Oculomata
