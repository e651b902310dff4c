// Sampling two waves into a matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "core/exception.h"
#include "matrix/matrix.h"
#include "wave/wave.h"

using namespace Oculomata;
using namespace Oculomata::Waveform;

namespace {
// Range overloads the comparison operators, so the middle line stores both limits in r and is not
// a test. It is read as (lo <= r) <= hi, and both ends belong to the range.
Range closed(double lo, double hi) {
  Range r;
  lo <= r <= hi;
  return r;
}
// Matrix counts rows and columns from 1 and the vectors from 0, hence the + 1. At least one row
// must be expected, because rows[0] gives the width.
void expectRows(const Matrix& m, const std::vector<std::vector<double>>& rows) {
  ASSERT_EQ(m.getRows(), static_cast<int>(rows.size()));
  ASSERT_EQ(m.getCols(), static_cast<int>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); i++)
    for (size_t j = 0; j < rows[i].size(); j++)
      EXPECT_NEAR(m(static_cast<int>(i + 1), static_cast<int>(j + 1)), rows[i][j], 1e-12) << i + 1 << ", " << j + 1;
}
}  // namespace

TEST(Mesh, CountForm) {
  expectRows(Matrix::mesh(LINEAR(1), 3, ZERO(), 2), {{1, 1}, {2, 2}, {3, 3}});
  // A cell is the row wave at its row plus the column wave at its column, counted from 1. Here
  // that is 1 + j * j: 2, 5, 10, 17.
  expectRows(Matrix::mesh(ONE(), 1, MONOMIAL(2, 1), 4), {{2, 5, 10, 17}});
}

TEST(Mesh, RangeForms) {
  // Only whole numbers in a range are sampled, so 0.5 to 3.2 gives rows 1, 2 and 3. Without waves
  // a cell is the sum of its two positions.
  expectRows(Matrix::mesh(closed(0.5, 3.2), closed(1, 2)), {{2, 3}, {3, 4}, {4, 5}});
  Range open;
  -1.0 < open < 2.0;  // whole numbers 0 and 1
  expectRows(Matrix::mesh(LINEAR(10), open, CONSTANT(0.5), closed(-2, -1)), {{0.5, 0.5}, {10.5, 10.5}});
}

TEST(Mesh, Grating) {
  const SIN rows(8, 1, Angle(0.0));
  const COS cols;
  const Matrix m = Matrix::mesh(rows, 16, cols, 4);  // a default COS is 0 everywhere
  for (int i = 1; i <= 16; i++)
    for (int j = 1; j <= 4; j++) EXPECT_NEAR(m(i, j), std::sin(2 * 3.14159265358979 * i / 8), 1e-9);
}

TEST(Mesh, EmptyRangesFailAtAllocation) {
  struct Case { Range rows, cols; const char* message; };
  const Case cases[] = {
      {closed(3, 2), closed(1, 2), "Number of rows must be positive integer."},
      {closed(1.2, 1.8), closed(1, 2), "Number of rows must be positive integer."},
      {closed(1, 2), closed(5, 4), "Number of columns must be positive integer."},
  };
  // The range 1.2 to 1.8 has its limits in order but holds no whole number, so it counts as empty
  // just like 3 to 2.
  for (const Case& c : cases) {
    try {
      Matrix::mesh(c.rows, c.cols);
      ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(Matrix));
      EXPECT_EQ(e.title(), "FORMAT ERROR");
      EXPECT_EQ(e.message(), c.message);
    }
  }
  EXPECT_THROW(Matrix::mesh(ONE(), 0, ONE(), 3), Exception);
}
