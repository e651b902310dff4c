// Circular shift, transpose, quarter turns, swap, reshape and row append.
#include <gtest/gtest.h>

#include "matrix/matrix.h"
#include "matrix_test_support.h"

using namespace Oculomata;
using namespace MatrixTest;

namespace {
// In C++ the result of % takes the sign of i, so the first remainder may be negative; adding n and
// reducing again brings it into 0 .. n - 1. For i = -6, n = 4: -2, then 2, then 2. n must be
// positive.
int wrapIndex(int i, int n) { return ((i % n) + n) % n; }
}  // namespace

TEST(MatrixRearrange, SlideColumn) {
  struct Case { int dr; std::vector<std::vector<double>> expected; };
  // Shifts count modulo the 3 rows, with positive ones moving down: 7 leaves 1, and -5 is also
  // equivalent to 1, so both expect the last row on top, as for 1.
  const Case cases[] = {{1, {{3}, {1}, {2}}}, {-1, {{2}, {3}, {1}}}, {3, {{1}, {2}, {3}}},
                        {0, {{1}, {2}, {3}}}, {-3, {{1}, {2}, {3}}}, {7, {{3}, {1}, {2}}}, {-5, {{3}, {1}, {2}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dr);
    Matrix m = fromRows({{1}, {2}, {3}});
    m.slide(c.dr, 0);
    EXPECT_TRUE(sameMatrix(m, fromRows(c.expected)));
  }
}

TEST(MatrixRearrange, SlideMovesEveryElement) {
  const Matrix original = randomMatrix(4, 6, 11);
  // The ranges go past the size, so whole extra turns are covered too: 5 rows in a matrix of 4, 7
  // columns to the left in one of 6.
  for (int dr = -5; dr <= 5; dr++)
    for (int dc = -7; dc <= 7; dc += 3) {
      SCOPED_TRACE(std::to_string(dr) + ", " + std::to_string(dc));
      Matrix m(original);
      m.slide(dr, dc);
      // Element (i, j) moves to ((i + dr) mod R, (j + dc) mod S), 0-based.
      EXPECT_TRUE(sameMatrix(m, generate(4, 6, [&](int i, int j) {
        // Works backwards from the destination: to 0-based, undo the shift, wrap, back to 1-based.
        // With dr = 1, row 1 reads wrapIndex(-1, 4) + 1 = 4, the row that wrapped round.
        return original(wrapIndex(i - 1 - dr, 4) + 1, wrapIndex(j - 1 - dc, 6) + 1);
      })));
    }
}

TEST(MatrixRearrange, Transpose) {
  Matrix m = fromRows({{1, 2, 3}, {4, 5, 6}});
  m.transpose();
  EXPECT_TRUE(sameMatrix(m, fromRows({{1, 4}, {2, 5}, {3, 6}})));
  EXPECT_EQ(m(3, 1), 3);
  m.transpose();
  EXPECT_TRUE(sameMatrix(m, fromRows({{1, 2, 3}, {4, 5, 6}})));
}

TEST(MatrixRearrange, QuarterTurns) {
  const auto start = [] { return fromRows({{1, 2, 3}, {4, 5, 6}}); };
  // One positive turn is counter-clockwise: the last column, 3 and 6, becomes the first row.
  const std::vector<std::vector<double>> ccw = {{3, 6}, {2, 5}, {1, 4}};
  const std::vector<std::vector<double>> half = {{6, 5, 4}, {3, 2, 1}};
  const std::vector<std::vector<double>> cw = {{4, 1}, {5, 2}, {6, 3}};
  const std::vector<std::vector<double>> same = {{1, 2, 3}, {4, 5, 6}};
  struct Case { int n; const std::vector<std::vector<double>>& expected; };
  // The count is taken modulo 4: 5 equals 1, -1 equals 3 and -6 equals 2. Odd counts also exchange
  // the two dimensions.
  const Case cases[] = {{0, same}, {1, ccw}, {2, half}, {3, cw}, {4, same}, {5, ccw},
                        {-1, cw}, {-2, half}, {-3, ccw}, {-4, same}, {-6, half}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Matrix m = start();
    m.rot90(c.n);
    EXPECT_TRUE(sameMatrix(m, fromRows(c.expected)));
  }
}

TEST(MatrixRearrange, EmptyMatrixCannotBeRearranged) {
  Matrix m;
  const char* none = "Memory not allocated";
  EXPECT_TRUE(throwsError([&] { m.slide(1, 1); }, typeid(Matrix), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { m.transpose(); }, typeid(Matrix), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { m.rot90(1); }, typeid(Matrix), "NO MEMORY ERROR", none));
  // 1 x 1 is a valid size, so the error can only come from the missing elements.
  EXPECT_TRUE(throwsError([&] { m.reshape(1, 1); }, typeid(Matrix), "NO MEMORY ERROR", none));
}

TEST(MatrixRearrange, SwapBetweenOwnersExchangesStorage) {
  Matrix a = fromRows({{1, 2, 3}}), b = fromRows({{4}, {5}});
  // The addresses are taken before the swap, to tell an exchange of storage from a copy of values.
  // The shapes differ (1 x 3 and 2 x 1), which is allowed between two owners, while a swap that
  // involves a view needs equal sizes.
  const double* storageA = &a(1, 1);
  const double* storageB = &b(1, 1);
  a.swap(b);
  EXPECT_TRUE(sameMatrix(a, fromRows({{4}, {5}})));
  EXPECT_TRUE(sameMatrix(b, fromRows({{1, 2, 3}})));
  EXPECT_EQ(&a(1, 1), storageB);  // nothing copied
  EXPECT_EQ(&b(1, 1), storageA);
}

TEST(MatrixRearrange, Reshape) {
  Matrix m = fromRows({{1, 2, 3}, {4, 5, 6}});
  // The elements keep their row-major order; only the row and column counts change, and their
  // product must stay 6.
  m.reshape(3, 2);
  EXPECT_TRUE(sameMatrix(m, fromRows({{1, 2}, {3, 4}, {5, 6}})));
  m.reshape(1, 6);
  EXPECT_EQ(m(1, 6), 6);
  EXPECT_TRUE(throwsError([&] { m.reshape(4, 2); }, typeid(Matrix), "EXPRESSION ERROR", "Matrix size did not matched"));
  EXPECT_TRUE(throwsError([&] { m.reshape(0, 6); }, typeid(Matrix), "FORMAT ERROR", "Number of rows must be positive integer."));
  // -2 times -3 is 6, the right element count, so comparing products alone would accept this; the
  // sign has to be checked first.
  EXPECT_TRUE(throwsError([&] { m.reshape(-2, -3); }, typeid(Matrix), "FORMAT ERROR", "Number of rows must be positive integer."));
  EXPECT_EQ(m.getRows(), 1);
}

TEST(MatrixRearrange, CatRow) {
  Matrix a = fromRows({{1, 2, 3}, {4, 5, 6}});
  Matrix b = fromRows({{7, 8, 9}});
  a.catRow(b);
  EXPECT_TRUE(sameMatrix(a, fromRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})));
  EXPECT_TRUE(sameMatrix(b, fromRows({{7, 8, 9}})));
  // Source and destination are one object, so the old elements must stay readable until they have
  // been copied. Rows 4 to 6 then repeat rows 1 to 3.
  a.catRow(a);  // with itself
  EXPECT_EQ(a.getRows(), 6);
  EXPECT_EQ(a(4, 1), 1);
  EXPECT_EQ(a(6, 3), 9);
}

TEST(MatrixRearrange, CatRowErrors) {
  const char* message = "Both cols must be same when cat Matrix in row.";
  Matrix a = fromRows({{1, 2, 3}, {4, 5, 6}});
  Matrix narrow = fromRows({{1, 2}});
  EXPECT_TRUE(throwsError([&] { a.catRow(narrow); }, typeid(Matrix), "EXPRESSION ERROR", message));
  Range r, c;
  // A statement, not a test: the overloaded operators store the bounds in r.
  1 <= r <= 1;
  1 <= c <= 3;
  MatrixExpression view = a(r, c);
  // The view has the same 3 columns as a, yet a view is refused as the argument, with the same
  // message.
  EXPECT_TRUE(throwsError([&] { a.catRow(view); }, typeid(Matrix), "EXPRESSION ERROR", message));
  // An empty matrix on either side fails at allocation first.
  Matrix empty;
  EXPECT_TRUE(throwsError([&] { empty.catRow(a); }, typeid(Matrix), "FORMAT ERROR", "Number of columns must be positive integer."));
  EXPECT_TRUE(throwsError([&] { a.catRow(empty); }, typeid(Matrix), "EXPRESSION ERROR", message));
  EXPECT_TRUE(sameMatrix(a, fromRows({{1, 2, 3}, {4, 5, 6}})));
}
