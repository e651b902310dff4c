// Storage, element access, assignment, extremes, output and the accumulating kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <type_traits>
#include <vector>

#include "matrix/matrix.h"
#include "matrix_test_support.h"

using namespace Oculomata;
using namespace MatrixTest;

namespace {
// throwsError compares messages for equality, so these must match the library's texts to the
// letter.
const char* const kRows = "Number of rows must be positive integer.";
const char* const kCols = "Number of columns must be positive integer.";
}  // namespace

TEST(MatrixStorage, SizedMatrixIsZeroAndRowMajorFromOne) {
  Matrix m(2, 3);
  EXPECT_EQ(m.getRows(), 2);
  EXPECT_EQ(m.getCols(), 3);
  EXPECT_TRUE(m.has_instance());
  // A plain matrix is its own instance; a view returns the matrix it looks into instead.
  EXPECT_EQ(m.instance_ptr(), &m);
  for (int i = 1; i <= 2; i++)
    for (int j = 1; j <= 3; j++) EXPECT_EQ(m(i, j), 0.0);
  double *base, *first;
  int stride;
  // For a plain matrix base and first coincide, and the stride from one row to the next is the
  // column count.
  m.get_element_ptr(base, first, stride);
  EXPECT_EQ(base, first);
  EXPECT_EQ(stride, 3);
  EXPECT_EQ(&m(1, 1), first);
  // Row-major offset (2 - 1) * 3 + (3 - 1) = 5.
  EXPECT_EQ(&m(2, 3), first + 5);  // the last element in memory
  EXPECT_EQ(&m(2, 1), first + 3);
}

TEST(MatrixStorage, EmptyMatrix) {
  Matrix m;
  EXPECT_EQ(m.getRows(), 0);
  EXPECT_EQ(m.getCols(), 0);
  EXPECT_FALSE(m.has_instance());
  EXPECT_EQ(m.instance_ptr(), nullptr);
  // The operand kind is INSTANCE even without elements, so has_instance() is the call that tells
  // whether there is anything to read.
  EXPECT_EQ(m.getOperand(), Matrix::INSTANCE);
}

TEST(MatrixStorage, AllocationErrors) {
  struct Case { int rows, cols; const char* message; };
  // Where both sizes are bad, as in 0 x 0 and 0 x -5, the rows are reported: they are checked
  // before the columns.
  const Case cases[] = {{0, 3, kRows}, {-1, 3, kRows}, {0, 0, kRows}, {0, -5, kRows}, {3, 0, kCols}, {3, -2, kCols}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    EXPECT_TRUE(throwsError([&] { Matrix m(c.rows, c.cols); }, typeid(Matrix), "FORMAT ERROR", c.message));
    EXPECT_TRUE(throwsError([&] { Matrix m; m.set_roughly(c.rows, c.cols); }, typeid(Matrix), "FORMAT ERROR", c.message));
  }
  // Copying an empty matrix asks for 0 rows.
  const Matrix empty;
  EXPECT_TRUE(throwsError([&] { Matrix copy(empty); }, typeid(Matrix), "FORMAT ERROR", kRows));
  // More elements than the element count can hold.
  EXPECT_TRUE(throwsError([] { Matrix m(100000, 100000); }, typeid(Matrix), "NO MEMORY ERROR", "Memory not allocated"));
}

TEST(MatrixStorage, SetOnAllocatedMatrixKeepsSizeAndValues) {
  Matrix m(2, 3);
  m(2, 3) = 5;
  // On a matrix that already has elements, set and set_roughly do nothing, not even report the
  // different size. To change the size, call destroy first, as below.
  m.set(4, 4);
  m.set_roughly(4, 4);
  EXPECT_EQ(m.getRows(), 2);
  EXPECT_EQ(m.getCols(), 3);
  EXPECT_EQ(m(2, 3), 5);
  m.destroy();
  EXPECT_FALSE(m.has_instance());
  // A destroyed matrix has no rows and no columns, so no loop over its size touches it.
  EXPECT_EQ(m.getRows(), 0);
  EXPECT_EQ(m.getCols(), 0);
  m.set(4, 4);
  EXPECT_EQ(m.getRows(), 4);
  EXPECT_EQ(m(4, 4), 0.0);
}

TEST(MatrixStorage, GridOfSums) {
  Range r, c;
  0.0 <= r <= 10.0;
  5.0 <= c <= 6.0;
  Matrix m;
  // Element (i, j) is the i-th row sample plus the j-th column sample. The counts are span over
  // step: 10 / 1 = 10 rows and 1 / 0.25 = 4 columns. Quarters are exact in binary, so the
  // comparison below needs no tolerance.
  m.set(r, 1.0, c, 0.25);
  ASSERT_EQ(m.getRows(), 10);  // 0 .. 9: the upper end is excluded
  ASSERT_EQ(m.getCols(), 4);   // 5, 5.25, 5.5, 5.75
  EXPECT_TRUE(sameMatrix(m, generate(10, 4, [](int i, int j) { return (i - 1) + (5.0 + (j - 1) * 0.25); })));

  // A span that is not a whole multiple: truncated.
  Matrix n;
  1.0 <= r <= 3.5;
  1.0 <= c <= 2.0;
  // Rows: 2.5 / 1 is cut to 2, which gives the samples 1 and 2. Columns: 1 / 1 = 1, the sample 1.
  n.set(r, 1.0, c, 1.0);
  EXPECT_EQ(n.getRows(), 2);
  EXPECT_EQ(n.getCols(), 1);
  EXPECT_EQ(n(2, 1), 2.0 + 1.0);

  // An allocated matrix is left alone; a zero or reversed span cannot be allocated.
  n.set(r, 0.5, c, 0.5);
  // An empty matrix would have got 2.5 / 0.5 = 5 rows here.
  EXPECT_EQ(n.getRows(), 2);
  Matrix bad;
  EXPECT_TRUE(throwsError([&] { bad.set(r, 0.0, c, 1.0); }, typeid(Matrix), "FORMAT ERROR", kRows));
  EXPECT_TRUE(throwsError([&] { bad.set(r, 1.0, c, -1.0); }, typeid(Matrix), "FORMAT ERROR", kCols));
  // An unbounded end has no number.
  r <= 4.0;
  // Stating just an upper bound drops the earlier lower bound of 1.0, so the span has no finite
  // start. bad must still be empty at this point, because set on an allocated matrix returns
  // without effect.
  EXPECT_THROW(bad.set(r, 1.0, c, 1.0), Range::_MINMAX);
}

TEST(MatrixStorage, NoElementErrors) {
  Matrix m;
  const char* none = "Memory not allocated";
  // Reading an element or an extreme reports a missing instance, while the calls below that need
  // storage to write to, point at or swap report missing memory.
  EXPECT_TRUE(throwsError([&] { m(1, 1); }, typeid(Matrix), "OPERAND ERROR", "This operated matrix has no instance"));
  EXPECT_TRUE(throwsError([&] { m.max(); }, typeid(Matrix), "OPERAND ERROR", "This operated matrix has no instance"));
  EXPECT_TRUE(throwsError([&] { m.min(); }, typeid(Matrix), "OPERAND ERROR", "This operated matrix has no instance"));
  EXPECT_TRUE(throwsError([&] { m = 1.0; }, typeid(Matrix), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] {
    double *b, *f;
    int s;
    m.get_element_ptr(b, f, s);
  }, typeid(Matrix), "NO MEMORY ERROR", none));
  Matrix other(2, 2);
  // Swapping is refused whichever side is empty, so it cannot be used to hand elements over to an
  // empty matrix; moving can do that.
  EXPECT_TRUE(throwsError([&] { m.swap(other); }, typeid(Matrix), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { other.swap(m); }, typeid(Matrix), "NO MEMORY ERROR", none));
  EXPECT_TRUE(throwsError([&] { m.track_and_calculate(other, true, true); }, typeid(Matrix),
                          "SYSTEM EXPRESSION ERROR", "Please notify this error to developers"));
  // Nothing was changed by the failed swaps.
  EXPECT_FALSE(m.has_instance());
  EXPECT_EQ(other.getRows(), 2);
}

TEST(MatrixStorage, AssignmentAllocatesOrChecksSize) {
  const Matrix a = fromRows({{1, 2, 3}, {4, 5, 6}});
  Matrix empty;
  // An empty target takes the size of the source. A target with elements keeps its own size and
  // has to match.
  empty = a;
  EXPECT_TRUE(sameMatrix(empty, a));
  empty(1, 1) = 9;  // a deep copy
  EXPECT_EQ(a(1, 1), 1);

  Matrix wrong(3, 2);
  // Both matrices have 6 elements, but 3 x 2 is not 2 x 3: rows and columns are compared, not the
  // count. The check comes before the copy, so wrong keeps its zeros.
  EXPECT_TRUE(throwsError([&] { wrong = a; }, typeid(Matrix), "EXPRESSION ERROR", "Matrix size did not matched"));
  EXPECT_EQ(wrong(1, 1), 0.0);

  Matrix copy(a);
  EXPECT_TRUE(sameMatrix(copy, a));
  copy = 2.5;
  EXPECT_TRUE(sameMatrix(copy, generate(2, 3, [](int, int) { return 2.5; })));
  copy = copy;  // self-assignment keeps the values
  EXPECT_EQ(copy(2, 3), 2.5);
}

TEST(MatrixStorage, ExtremesAndEach) {
  const Matrix a = fromRows({{3, -1, 7}, {7, 0, -4}});
  EXPECT_EQ(a.max(), 7);
  EXPECT_EQ(a.min(), -4);
  // With a single negative element, a search that started from 0 instead of an element would
  // return 0 as the maximum.
  const Matrix one = fromRows({{-2}});
  EXPECT_EQ(one.max(), -2);
  EXPECT_EQ(one.min(), -2);
  Matrix b(a);
  b.each([](double x) { return x * x; });
  EXPECT_TRUE(sameMatrix(b, fromRows({{9, 1, 49}, {49, 0, 16}})));
}

TEST(MatrixStorage, StreamOutput) {
  std::ostringstream out;
  out << fromRows({{1, 2}, {3, 4}});
  // A tab follows each element, the last in a row included, and a newline ends each row.
  EXPECT_EQ(out.str(), "1\t2\t\n3\t4\t\n");

  std::ostringstream formatted;
  formatted << fromRows({{0.5, -1e-7, 1234567.0}});
  // The stream's default format applies, with 6 significant digits, so 1234567 is rounded to
  // 1.23457e+06.
  EXPECT_EQ(formatted.str(), "0.5\t-1e-07\t1.23457e+06\t\n");

  std::ostringstream nothing;
  nothing << Matrix();
  EXPECT_EQ(nothing.str(), "");
}

TEST(MatrixStorage, Track) {
  Matrix m(2, 3);
  std::ostringstream expected;
  // The argument of track is the indentation, here two spaces. The cast to void pointer makes the
  // stream print the address.
  expected << "  Matrix 2*3:" << static_cast<const void*>(&m) << "\n";
  testing::internal::CaptureStdout();
  m.track(2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
}

TEST(MatrixKernels, MatchPlainLoops) {
  const int R = 5, C = 7;
  const Matrix a = randomMatrix(R, C, 1), b = randomMatrix(R, C, 2), start = randomMatrix(R, C, 3);
  // bt has C rows, to fit the columns of a, and start4 has the 5 x 4 size of the product.
  const Matrix bt = randomMatrix(C, 4, 4), start4 = randomMatrix(R, 4, 5);
  // The last argument of a kernel chooses between adding the result to the target and subtracting
  // it; s is the same choice as a factor for the reference.
  for (bool plus : {true, false}) {
    SCOPED_TRACE(plus ? "adding" : "subtracting");
    const double s = plus ? 1.0 : -1.0;
    // Pairs a kernel with the value it should contribute at (i, j), before the sign is applied.
    struct Case {
      const char* name;
      std::function<void(Matrix&)> kernel;
      std::function<double(int, int)> value;
    };
    // The lambdas capture plus and the operands by reference, so the table must not outlive this
    // pass of the loop. The power case takes a whole exponent because a also holds negative
    // values, for which std::pow returns NaN with a fractional one.
    const Case cases[] = {
        {"scalar", [&](Matrix& t) { t.add(2.5, plus); }, [](int, int) { return 2.5; }},
        {"matrix", [&](Matrix& t) { t.add(a, plus); }, [&](int i, int j) { return a(i, j); }},
        {"times scalar", [&](Matrix& t) { t.mul(a, 3.0, plus); }, [&](int i, int j) { return 3.0 * a(i, j); }},
        {"over scalar", [&](Matrix& t) { t.div(a, 4.0, plus); }, [&](int i, int j) { return a(i, j) / 4.0; }},
        {"mask", [&](Matrix& t) { t.mul_mask(a, b, plus); }, [&](int i, int j) { return a(i, j) * b(i, j); }},
        {"quotient", [&](Matrix& t) { t.div_mask(a, b, plus); }, [&](int i, int j) { return a(i, j) / b(i, j); }},
        {"power", [&](Matrix& t) { t.pow_mask(a, 3.0, plus); }, [&](int i, int j) { return std::pow(a(i, j), 3.0); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Kernels accumulate into their target, so each case needs a fresh copy. The start values
      // are not zero, which tells accumulating apart from overwriting.
      Matrix t(start);
      c.kernel(t);
      EXPECT_TRUE(sameMatrix(t, generate(R, C, [&](int i, int j) { return start(i, j) + s * c.value(i, j); }), 1e-12));
    }
    Matrix t(start4);
    // The tolerance is wider than above because each element sums 7 products, and the rounding
    // depends on the order of the additions.
    t.mul(a, bt, plus);
    EXPECT_TRUE(sameMatrix(t, generate(R, 4, [&](int i, int j) {
      double sum = 0;
      for (int k = 1; k <= C; k++) sum += a(i, k) * bt(k, j);
      return start4(i, j) + s * sum;
    }), 1e-9));
  }
}

TEST(MatrixKernels, SizeChecks) {
  Matrix t(2, 2);
  const Matrix wide(2, 3), square(3, 3);
  const char* m = "Matrix size did not matched";
  EXPECT_TRUE(throwsError([&] { t.add(wide, true); }, typeid(Matrix), "EXPRESSION ERROR", m));
  // The first operand fits and the second does not, so both have to be checked.
  EXPECT_TRUE(throwsError([&] { t.mul_mask(t, wide, true); }, typeid(Matrix), "EXPRESSION ERROR", m));
  // The inner sizes disagree: 3 columns against 2 rows. In the next check the product itself is
  // valid, but its 2 x 3 result does not fit the 2 x 2 target.
  EXPECT_TRUE(throwsError([&] { t.mul(wide, wide, true); }, typeid(Matrix), "EXPRESSION ERROR", m));
  EXPECT_TRUE(throwsError([&] { t.mul(wide, square, true); }, typeid(Matrix), "EXPRESSION ERROR", m));
  EXPECT_TRUE(throwsError([&] { t.substitute(wide); }, typeid(Matrix), "EXPRESSION ERROR", m));
}

TEST(MatrixKernels, ProductIntoAnOperand) {
  Matrix a = randomMatrix(4, 4, 7);
  const Matrix b = randomMatrix(4, 4, 8), copy(a);
  // The target is also the left operand. Adding straight into a would change row i while later
  // columns still need its old values, so the reference is computed from the copy taken before the
  // call.
  a.mul(a, b, true);  // a + a b
  EXPECT_TRUE(sameMatrix(a, generate(4, 4, [&](int i, int j) {
    double sum = 0;
    for (int k = 1; k <= 4; k++) sum += copy(i, k) * b(k, j);
    return copy(i, j) + sum;
  }), 1e-9));
}

TEST(MatrixKernels, Power) {
  const Matrix a = fromRows({{1, 1}, {1, 0}});  // Fibonacci
  struct Case { double n; std::vector<std::vector<double>> expected; };
  // The n-th power holds neighbouring Fibonacci numbers, for n = 5 the values 8, 5, 5, 3. The
  // power 0 is the identity.
  const Case cases[] = {
      {0, {{1, 0}, {0, 1}}}, {1, {{1, 1}, {1, 0}}}, {2, {{2, 1}, {1, 1}}}, {5, {{8, 5}, {5, 3}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Matrix t(2, 2);
    t.pow(a, c.n, true);
    EXPECT_TRUE(sameMatrix(t, fromRows(c.expected)));
    // Takes away what the call above added. Small whole numbers are exact in double, so exact
    // zeros must remain.
    t.pow(a, c.n, false);
    EXPECT_TRUE(sameMatrix(t, Matrix(2, 2)));
  }
  // The exponent is passed as a double but has to be a whole number, not negative. NaN needs its
  // own case: it compares false with any number, so a test such as n < 0 alone lets it through.
  for (double bad : {2.5, -1.0, std::nan("")}) {
    SCOPED_TRACE(bad);
    Matrix t(2, 2);
    EXPECT_TRUE(throwsError([&] { t.pow(a, bad, true); }, typeid(Matrix), "EXPRESSION ERROR", "Matrix must powered by int."));
  }
}

TEST(MatrixStorage, MoveTakesOverTheElements) {
  Matrix a = fromRows({{1, 2}, {3, 4}});
  const double* storage = &a(1, 1);
  Matrix b(std::move(a));
  EXPECT_EQ(&b(1, 1), storage);
  EXPECT_EQ(b(2, 2), 4);
  EXPECT_FALSE(a.has_instance());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  // Moving from an expression evaluates it.
  MatrixExpression sum = b + b;
  // The cast selects the move constructor of Matrix, but the object is still an expression with no
  // elements to hand over. They are computed instead: b + b doubles 1, 2, 3, 4.
  Matrix c(std::move(static_cast<Matrix&>(sum)));
  EXPECT_TRUE(sameMatrix(c, fromRows({{2, 4}, {6, 8}})));
}

// Moving an empty matrix gives an empty matrix, so a vector of matrices can grow whatever
// it holds; the move cannot throw, which lets the vector move rather than copy.
TEST(MatrixStorage, MovingAnEmptyMatrixGivesAnEmptyMatrix) {
  static_assert(std::is_nothrow_move_constructible<Matrix>::value, "moves cannot throw");
  Matrix empty;
  Matrix moved(std::move(empty));
  EXPECT_FALSE(moved.has_instance());
  EXPECT_EQ(moved.getRows(), 0);
  EXPECT_EQ(moved.getCols(), 0);

  std::vector<Matrix> v(2);
  // Copying an empty matrix throws, so a vector that copied its elements when growing would fail
  // here.
  v.push_back(fromRows({{1, 2}, {3, 4}}));  // grows: the two empty ones move
  v.resize(40);
  ASSERT_EQ(v.size(), 40u);
  EXPECT_FALSE(v[0].has_instance());
  EXPECT_FALSE(v[1].has_instance());
  EXPECT_TRUE(sameMatrix(v[2], fromRows({{1, 2}, {3, 4}})));
  EXPECT_FALSE(v[39].has_instance());
}

#if !defined(NDEBUG) || defined(OCULOMATA_CHECKED_ACCESS)
// Debug builds check indices, and so does every build with OCULOMATA_CHECKED_ACCESS=ON.
TEST(MatrixStorageDeathTest, IndexOutsideTheMatrixAbortsInCheckedBuilds) {
  const Matrix m(2, 3);
  // EXPECT_DEATH runs the statement in a child process and matches the text against its error
  // output, so the abort does not end the test run.
  EXPECT_DEATH(m(3, 1), "index out of range");
  // Indices start at 1, so column 0 is already outside.
  EXPECT_DEATH(m(1, 0), "index out of range");
  Matrix big(4, 4);
  Range r;
  1 <= r <= 2;
  const MatrixExpression view = big(r, r);
  EXPECT_DEATH(view(3, 3), "index out of range");  // inside the source, outside the view
}
#endif
