// Views: addressing, clamping, reading and writing the source, views of views, assignment
// into views with and without aliasing, and view swap.
#include <gtest/gtest.h>

#include <sstream>

#include "matrix/matrix.h"
#include "matrix_test_support.h"

using namespace Oculomata;
using namespace MatrixTest;

namespace {
// 4 x 4 with element (i, j) = 10 i + j.
Matrix numbered(int rows = 4, int cols = 4) {
  // The value spells out the position, 23 being row 2, column 3, so a wrong offset shows up in a
  // failure message. This stays unambiguous up to 9 columns.
  return generate(rows, cols, [](int i, int j) { return 10.0 * i + j; });
}
// Both ends are included. The bounds are not put in order: closed(3, 2) is allowed and selects
// nothing, which the tests of empty selections rely on.
Range closed(double lo, double hi) {
  Range r;
  lo <= r <= hi;
  return r;
}
}  // namespace

TEST(MatrixView, RegionAddressesTheSource) {
  Matrix m = numbered();
  Range r, c;
  2 <= r <= 3;
  2 <= c <= 4;
  MatrixExpression v = m(r, c);
  EXPECT_EQ(v.getOperand(), Matrix::RANGE);
  EXPECT_EQ(v.getRows(), 2);
  EXPECT_EQ(v.getCols(), 3);
  // Equal addresses show that the view refers to the source and holds no copy. Position (i, j) of
  // the view is (i + 1, j + 1) of m, so (2, 3) is m(3, 4).
  EXPECT_EQ(&v(1, 1), &m(2, 2));
  EXPECT_EQ(&v(2, 3), &m(3, 4));
  EXPECT_TRUE(v.has_instance());
  EXPECT_EQ(v.instance_ptr(), &m);

  // Assigning to a view writes through to the source, inside the region only.
  v = 7.0;
  EXPECT_TRUE(sameMatrix(m, generate(4, 4, [](int i, int j) {
    return (i >= 2 && i <= 3 && j >= 2) ? 7.0 : 10.0 * i + j;
  })));
  m(3, 3) = -1;  // the view reads the source's current elements
  EXPECT_EQ(v(2, 2), -1);
}

TEST(MatrixView, RangesAreClampedAndOneBased) {
  Matrix m = numbered();
  struct Case {
    const char* name;
    Range rows, cols;
    // firstRow and firstCol give the place in m of the view's element (1, 1); height and width are
    // the size left after clamping.
    int firstRow, firstCol, height, width;
  };
  Range openLow, openHigh, above, below, halves;
  openLow <= 2.0;     // (-inf, 2]
  openHigh >= 3.0;    // [3, inf)
  above > 2.0;        // (2, inf)
  below < 3.0;        // (-inf, 3)
  0.5 < halves < 3.5;
  // A range selects the whole numbers inside it, cut to the 4 rows or columns there are: 3 to 10
  // leaves 3 and 4. A strict bound leaves out its own number, so above 2 starts at 3. Between 0.5
  // and 3.5 lie 1, 2 and 3, and -5 to 1.9 leaves column 1.
  const Case cases[] = {
      {"rows 3 to 10", closed(3, 10), closed(1, 4), 3, 1, 2, 4},
      {"open lower end", openLow, closed(2, 2), 1, 2, 2, 1},
      {"open upper end", openHigh, openHigh, 3, 3, 2, 2},
      {"open bounds at whole numbers", above, below, 3, 1, 2, 2},
      {"fractional bounds", halves, closed(-5, 0.9 + 1), 1, 1, 3, 1},
      {"everything and more", closed(-3, 99), closed(0, 4), 1, 1, 4, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MatrixExpression v = m(k.rows, k.cols);
    EXPECT_EQ(v.getRows(), k.height);
    EXPECT_EQ(v.getCols(), k.width);
    EXPECT_EQ(&v(1, 1), &m(k.firstRow, k.firstCol));
  }
  // Single rows and columns.
  MatrixExpression row = m(2, closed(2, 3));
  EXPECT_EQ(row.getRows(), 1);
  EXPECT_EQ(row.getCols(), 2);
  EXPECT_EQ(&row(1, 2), &m(2, 3));
  MatrixExpression col = m(closed(1, 9), 4);
  EXPECT_EQ(col.getRows(), 4);
  EXPECT_EQ(&col(4, 1), &m(4, 4));
}

TEST(MatrixView, EmptySelectionsAreRefused) {
  Matrix m = numbered();
  const char* rows = "Number of rows must be positive integer.";
  const char* cols = "Number of columns must be positive integer.";
  // The error comes from building the view, before any element is used. Here the range starts
  // beyond the last row, so clamping leaves nothing.
  EXPECT_TRUE(throwsError([&] { m(closed(5, 9), closed(1, 4)); }, typeid(Matrix), "FORMAT ERROR", rows));
  EXPECT_TRUE(throwsError([&] { m(closed(3, 2), closed(1, 4)); }, typeid(Matrix), "FORMAT ERROR", rows));
  // A plain index is not clamped to the nearest column: 0 selects nothing, just as row 5 does
  // below.
  EXPECT_TRUE(throwsError([&] { m(closed(1, 2), 0); }, typeid(Matrix), "FORMAT ERROR", cols));
  EXPECT_TRUE(throwsError([&] { m(5, closed(1, 2)); }, typeid(Matrix), "FORMAT ERROR", rows));
  // No whole number lies between 2.2 and 2.8.
  EXPECT_TRUE(throwsError([&] { m(closed(2.2, 2.8), closed(1, 4)); }, typeid(Matrix), "FORMAT ERROR", rows));
  Matrix empty;
  EXPECT_TRUE(throwsError([&] { empty(closed(1, 2), closed(1, 2)); }, typeid(Matrix), "FORMAT ERROR", rows));
}

TEST(MatrixView, ViewsOfViewsComposeOffsets) {
  Matrix m = numbered(6, 6);
  MatrixExpression inner = m(closed(2, 5), closed(3, 6));  // 4 x 4 from (2, 3)
  // Offsets add up, less one for counting from 1: the first row is 2 + 2 - 1 = 3 and the first
  // column 3 + 2 - 1 = 4. Rows 2 to 9 are cut to 2 to 4, which leaves 3.
  MatrixExpression outer = inner(closed(2, 9), closed(2, 3));  // clamped to inner's 4 rows
  EXPECT_EQ(outer.getRows(), 3);
  EXPECT_EQ(outer.getCols(), 2);
  EXPECT_EQ(&outer(1, 1), &m(3, 4));
  EXPECT_EQ(&outer(3, 2), &m(5, 5));
  // The view reports the matrix that owns the elements, not the view in between.
  EXPECT_EQ(outer.instance_ptr(), &m);
  // Built from a temporary inner view, it still addresses the source.
  MatrixExpression chained = m(closed(2, 5), closed(3, 6))(closed(2, 2), closed(1, 4));
  EXPECT_EQ(&chained(1, 1), &m(3, 3));
  EXPECT_EQ(chained.getCols(), 4);
  // Covers row 3, columns 3 to 6. The two neighbours checked below, to the left and above, must
  // keep their values.
  chained = 0.0;
  EXPECT_EQ(m(3, 6), 0.0);
  EXPECT_EQ(m(3, 2), 32.0);
  EXPECT_EQ(m(2, 3), 23.0);
  // A view of a ~ view, and ~ of a view.
  MatrixExpression masked = (~m)(closed(6, 6), closed(6, 6));
  EXPECT_EQ(&masked(1, 1), &m(6, 6));
  const MatrixExpression maskOfView = ~inner;
  // inner starts at (2, 3), so its element (4, 4) is m(5, 6), with or without the ~.
  EXPECT_EQ(&maskOfView(4, 4), &m(5, 6));
}

TEST(MatrixView, AssignmentIntoViews) {
  Matrix m = numbered();
  MatrixExpression v = m(closed(1, 2), closed(3, 4));
  const Matrix patch = fromRows({{-1, -2}, {-3, -4}});
  // Assigning to a view does not make it refer to something else: the values are copied into the
  // region, and v still looks into m afterwards.
  v = patch;
  EXPECT_TRUE(sameMatrix(m, fromRows({{11, 12, -1, -2}, {21, 22, -3, -4}, {31, 32, 33, 34}, {41, 42, 43, 44}})));

  // An expression is evaluated into the region only.
  v = patch * 2.0 + 1.0;
  EXPECT_TRUE(sameMatrix(m, fromRows({{11, 12, -1, -3}, {21, 22, -5, -7}, {31, 32, 33, 34}, {41, 42, 43, 44}})));

  // A product into a region.
  const Matrix a = fromRows({{1, 2}, {3, 4}}), b = fromRows({{0, 1}, {1, 0}});
  // b exchanges the columns of a, giving 2, 1 and 4, 3. The temporary view on the left is enough
  // to write into m.
  m(closed(3, 4), closed(1, 2)) = a * b;
  EXPECT_TRUE(sameMatrix(m(closed(3, 4), closed(1, 2)), fromRows({{2, 1}, {4, 3}})));
  EXPECT_EQ(m(3, 3), 33);

  // A plain matrix from a view copies the region.
  Matrix copy;
  // copy is empty, so it takes the 2 x 2 size of the region. The values mix the earlier steps: 22
  // and 33 are original, -5 and 1 were assigned above.
  copy = m(closed(2, 3), closed(2, 3));
  EXPECT_TRUE(sameMatrix(copy, fromRows({{22, -5}, {1, 33}})));
  const Matrix constructed(m(closed(4, 4), closed(1, 4)));
  EXPECT_TRUE(sameMatrix(constructed, fromRows({{4, 3, 43, 44}})));
}

TEST(MatrixView, AssignmentErrors) {
  Matrix m = numbered();
  MatrixExpression v = m(closed(1, 2), closed(1, 2));
  const Matrix wrong(3, 2);
  const char* size = "Matrix size did not matched";
  // With a view as the target the error names MatrixExpression as its class, where a plain matrix
  // names Matrix.
  EXPECT_TRUE(throwsError([&] { v = wrong; }, typeid(MatrixExpression), "EXPRESSION ERROR", size));
  EXPECT_TRUE(throwsError([&] { v = wrong * 2.0; }, typeid(MatrixExpression), "EXPRESSION ERROR", size));
  EXPECT_TRUE(throwsError([&] { v = m(closed(1, 3), closed(1, 2)); }, typeid(MatrixExpression), "EXPRESSION ERROR", size));
  // The size is checked before anything is written, so none of the refused assignments left a
  // trace.
  EXPECT_TRUE(sameMatrix(m, numbered()));

  // Views whose source has no elements.
  const Matrix a(2, 2);
  const MatrixExpression sum = a + a;
  // Built directly over a sum, which has no elements of its own, so the view has nothing to read
  // from or write to.
  MatrixExpression ofExpression(2, 2, sum, closed(1, 2), closed(1, 2), Matrix::RANGE);
  EXPECT_FALSE(ofExpression.has_instance());
  const char* none = "Memory not allocated";
  // Assigning a scalar fails differently from the other cases: the error is a bare Exception with
  // an empty title and message.
  EXPECT_TRUE(throwsError([&] { ofExpression = 1.0; }, typeid(Exception), "", ""));
  EXPECT_TRUE(throwsError([&] { ofExpression = a; }, typeid(MatrixExpression), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { ofExpression = a * 2.0; }, typeid(MatrixExpression), "NO MEMORY ERROR", none));
  Matrix target(2, 2);
  // The target is a sound 2 x 2 matrix; the error arises while the operand is evaluated, hence the
  // class MatrixExpression.
  EXPECT_TRUE(throwsError([&] { target = ofExpression + a; }, typeid(MatrixExpression), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { v = ofExpression; }, typeid(MatrixExpression), "NO MEMORY ERROR", none));
  Matrix swapped(2, 2);
  EXPECT_TRUE(throwsError([&] { ofExpression.swap(swapped); }, typeid(MatrixExpression), "NO MEMORY ERROR", none));

  // A view over a matrix that lost its elements.
  Matrix gone(2, 2);
  MatrixExpression stale = gone(closed(1, 2), closed(1, 2));
  // Releases the elements, but the matrix object itself stays alive, so the view can still ask it
  // and get an error. Direct access reports the class Matrix, evaluation the class
  // MatrixExpression.
  gone.destroy();
  EXPECT_TRUE(throwsError([&] { stale(1, 1); }, typeid(Matrix), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { target = stale * 2.0; }, typeid(MatrixExpression), "NO MEMORY ERROR", none));
}

TEST(MatrixView, AliasedViewAssignment) {
  // The source is also an operand: only the region changes, with the values computed from
  // the source as it was before the statement.
  Matrix m = numbered();
  const Matrix before(m);
  // The target shares m(2, 2) and m(3, 3) with the operands. m(3, 3) has to become 22 + 44 = 66;
  // if the new m(2, 2), 11 + 33 = 44, were read instead, it would be 88.
  m(closed(2, 3), closed(2, 3)) = m(closed(1, 2), closed(1, 2)) + m(closed(3, 4), closed(3, 4));
  EXPECT_TRUE(sameMatrix(m, generate(4, 4, [&](int i, int j) {
    if (i >= 2 && i <= 3 && j >= 2 && j <= 3) return before(i - 1, j - 1) + before(i + 1, j + 1);
    return before(i, j);
  })));

  // A named view on both sides.
  Matrix n = numbered();
  MatrixExpression v = n(closed(1, 2), closed(1, 4));
  // The right side is computed in full from the old region, so 11 becomes 23, and rows 3 and 4 are
  // left alone.
  v = v * 2.0 + 1.0;
  EXPECT_TRUE(sameMatrix(n, generate(4, 4, [](int i, int j) {
    return i <= 2 ? 2.0 * (10.0 * i + j) + 1.0 : 10.0 * i + j;
  })));

  // A product whose operand overlaps the target region.
  Matrix p = numbered();
  const Matrix q = fromRows({{0, 1}, {1, 0}});
  // p(2, 2) is both read and written: its old 22 goes into the first row of the result, and 32
  // takes its place.
  p(closed(1, 2), closed(1, 2)) = p(closed(2, 3), closed(2, 3)) * q;
  EXPECT_TRUE(sameMatrix(p(closed(1, 2), closed(1, 4)), fromRows({{23, 22, 13, 14}, {33, 32, 23, 24}})));
}

TEST(MatrixView, OverlappingViewCopyReadsTheOldValues) {
  // Copying one view into an overlapping view of the same matrix copies the values the
  // source region held before the copy.
  Matrix m = numbered();
  const Matrix before(m);
  // Copying in place from the top down would spread row 1 over all the rows, since row 2 would be
  // overwritten before row 3 reads it.
  m(closed(2, 4), closed(1, 4)) = m(closed(1, 3), closed(1, 4));
  EXPECT_TRUE(sameMatrix(m, generate(4, 4, [&](int i, int j) { return i == 1 ? before(1, j) : before(i - 1, j); })));
  Matrix n = numbered();
  // The opposite direction: here a copy running from right to left would read overwritten columns.
  // Together the two cases rule out any fixed copying order without a buffer or a check for
  // overlap.
  n(closed(1, 4), closed(1, 3)) = n(closed(1, 4), closed(2, 4));
  EXPECT_TRUE(sameMatrix(n, generate(4, 4, [&](int i, int j) { return j == 4 ? before(i, 4) : before(i, j + 1); })));
}

TEST(MatrixView, SwapExchangesRegionContents) {
  Matrix m = numbered();
  Matrix other = fromRows({{1, 2}, {3, 4}});
  MatrixExpression v = m(closed(3, 4), closed(3, 4));
  // A view cannot give away storage that belongs to m, so the values are exchanged, and the sizes
  // must be equal.
  v.swap(other);
  EXPECT_TRUE(sameMatrix(other, fromRows({{33, 34}, {43, 44}})));
  EXPECT_TRUE(sameMatrix(m(closed(3, 4), closed(3, 4)), fromRows({{1, 2}, {3, 4}})));
  EXPECT_EQ(m(1, 1), 11);

  // Two regions of the same matrix, and a plain matrix swapped with a view.
  Matrix n = numbered();
  MatrixExpression top = n(1, closed(1, 4)), bottom = n(4, closed(1, 4));
  // Both regions lie in one matrix but do not overlap.
  top.swap(bottom);
  EXPECT_TRUE(sameMatrix(n(1, closed(1, 4)), fromRows({{41, 42, 43, 44}})));
  EXPECT_TRUE(sameMatrix(n(4, closed(1, 4)), fromRows({{11, 12, 13, 14}})));
  Matrix row = fromRows({{0, 0, 0, 0}});
  // The plain matrix is on the left this time; since the other side is a view, values are
  // exchanged again and the zeros end up in row 1 of n.
  row.swap(top);
  EXPECT_TRUE(sameMatrix(row, fromRows({{41, 42, 43, 44}})));
  EXPECT_EQ(n(1, 2), 0);

  Matrix wrong(3, 3);
  EXPECT_TRUE(throwsError([&] { v.swap(wrong); }, typeid(MatrixExpression), "EXPRESSION ERROR", "Matrix size did not matched"));
}

TEST(MatrixView, RearrangingAView) {
  Matrix m = numbered();
  MatrixExpression v = m(closed(1, 2), closed(1, 2));
  // Neither call throws, so code that rearranges a view this way gets no sign that nothing was
  // done.
  v.slide(1, 1);  // nothing happens to views
  v.transpose();
  EXPECT_TRUE(sameMatrix(m, numbered()));
  // A half turn reverses the order of the elements: 11, 12, 21, 22 becomes 22, 21, 12, 11.
  v.rot90(2);  // a square region turns in place
  EXPECT_TRUE(sameMatrix(m(closed(1, 2), closed(1, 2)), fromRows({{22, 21}, {12, 11}})));
  MatrixExpression wide = m(closed(3, 3), closed(1, 4));
  // A quarter turn of 1 x 4 would be 4 x 1, which does not fit the region. The refusal comes
  // before any write, so m(3, 1) is still 31.
  EXPECT_TRUE(throwsError([&] { wide.rot90(1); }, typeid(MatrixExpression), "EXPRESSION ERROR", "Matrix size did not matched"));
  EXPECT_EQ(m(3, 1), 31);
  // Extremes are searched inside the region only; m itself goes up to 44.
  EXPECT_EQ(v.max(), 22);
  EXPECT_EQ(v.min(), 11);
}

TEST(MatrixView, PrintingAndTracking) {
  Matrix m = numbered();
  std::ostringstream out;
  out << m(closed(2, 3), 4);
  EXPECT_EQ(out.str(), "24\t\n34\t\n");
  MatrixExpression v = m(closed(1, 1), closed(1, 1));
  std::ostringstream expected;
  // The view prints its own line first, then its source one level deeper, so the indentation grows
  // from one space to two.
  expected << " Matrix opR:" << static_cast<const void*>(&v) << "\n"
           << "  Matrix 4*4:" << static_cast<const void*>(&m) << "\n";
  testing::internal::CaptureStdout();
  v.track(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
}
