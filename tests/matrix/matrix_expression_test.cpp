// Lazy expressions: results against plain loops, aliasing, products, powers and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "matrix/matrix.h"
#include "matrix_test_support.h"
#include "wave/wave.h"

using namespace Oculomata;
using namespace MatrixTest;

namespace {
// Reference for the matrix product: element (i, j) is summed directly over the 1-based inner
// index, without the lazy * under test. The inner size comes from a alone, so b must have at least
// as many rows as a has columns. Factors of 2x3 and 3x4 give a 2x4 result with three products in
// each element.
Matrix product(const Matrix& a, const Matrix& b) {
  return generate(a.getRows(), b.getCols(), [&](int i, int j) {
    double sum = 0;
    for (int k = 1; k <= a.getCols(); k++) sum += a(i, k) * b(k, j);
    return sum;
  });
}

// Fixture for element-wise expressions. The parameter is (rows, columns), and all three matrices
// take that same shape, so an expression that needs equal sizes is valid for each parameter.
// Distinct seeds give the operands different contents, so a mixed-up operand shows in the result.
class Expressions : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
  void SetUp() override {
    rows = GetParam().first;
    cols = GetParam().second;
    a = randomMatrix(rows, cols, 101);
    b = randomMatrix(rows, cols, 202);
    c = randomMatrix(rows, cols, 303);
  }
  int rows = 0, cols = 0;
  Matrix a, b, c;
};
}  // namespace

// Element-by-element expressions of several shapes, each against its plain loop.
TEST_P(Expressions, ElementWiseMatchPlainLoops) {
  using F = std::function<double(int, int)>;
  struct Case {
    const char* name;
    // Building the expression and assigning it happen in one statement, so the temporary nodes of
    // the tree are still alive while it is evaluated. Taking the target as an argument lets one
    // case run on both an empty and a filled matrix.
    std::function<void(Matrix&)> assign;
    F expected;
  };
  // A ~ on either operand makes * element-wise, and ~ before ^ makes the power element-wise;
  // without it both mean matrix algebra. C++ ranks ^ below + and -, so the cube case needs its
  // extra parentheses: ~(a - c) ^ 3 - b would otherwise take 3 - b as the exponent.
  const Case cases[] = {
      {"a + b", [&](Matrix& t) { t = a + b; }, [&](int i, int j) { return a(i, j) + b(i, j); }},
      {"a + b - a", [&](Matrix& t) { t = a + b - a; }, [&](int i, int j) { return a(i, j) + b(i, j) - a(i, j); }},
      {"a - (b - c)", [&](Matrix& t) { t = a - (b - c); }, [&](int i, int j) { return a(i, j) - b(i, j) + c(i, j); }},
      {"(a - b) - (c - a)", [&](Matrix& t) { t = (a - b) - (c - a); },
       [&](int i, int j) { return a(i, j) - b(i, j) - c(i, j) + a(i, j); }},
      {"a * 2 - 1", [&](Matrix& t) { t = a * 2.0 - 1.0; }, [&](int i, int j) { return 2.0 * a(i, j) - 1.0; }},
      {"a + 3", [&](Matrix& t) { t = a + 3.0; }, [&](int i, int j) { return a(i, j) + 3.0; }},
      {"a / 4", [&](Matrix& t) { t = a / 4.0; }, [&](int i, int j) { return a(i, j) / 4.0; }},
      {"(a + b) * 2", [&](Matrix& t) { t = (a + b) * 2.0; }, [&](int i, int j) { return (a(i, j) + b(i, j)) * 2.0; }},
      {"(a - b) / 2 + c", [&](Matrix& t) { t = (a - b) / 2.0 + c; },
       [&](int i, int j) { return (a(i, j) - b(i, j)) / 2.0 + c(i, j); }},
      {"~a * b", [&](Matrix& t) { t = ~a * b; }, [&](int i, int j) { return a(i, j) * b(i, j); }},
      {"a * ~b", [&](Matrix& t) { t = a * ~b; }, [&](int i, int j) { return a(i, j) * b(i, j); }},
      {"~a ^ 2", [&](Matrix& t) { t = ~a ^ 2; }, [&](int i, int j) { return std::pow(a(i, j), 2.0); }},
      {"~(a + b) * (c - 1)", [&](Matrix& t) { t = ~(a + b) * (c - 1.0); },
       [&](int i, int j) { return (a(i, j) + b(i, j)) * (c(i, j) - 1.0); }},
      {"~(a - c) ^ 3 - b", [&](Matrix& t) { t = (~(a - c) ^ 3) - b; },
       [&](int i, int j) { return std::pow(a(i, j) - c(i, j), 3.0) - b(i, j); }},
      {"((a * 2 + b) * 3 - c) / 5", [&](Matrix& t) { t = ((a * 2.0 + b) * 3.0 - c) / 5.0; },
       [&](int i, int j) { return ((a(i, j) * 2.0 + b(i, j)) * 3.0 - c(i, j)) / 5.0; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Matrix fresh;  // allocated by the assignment
    k.assign(fresh);
    // The tolerance is needed because some plain loops round in another order: a - (b - c) is
    // checked against a - b + c.
    EXPECT_TRUE(sameMatrix(fresh, generate(rows, cols, k.expected), 1e-12));
    Matrix existing(c);  // overwritten, not accumulated into
    // A non-zero start makes accumulation visible: a result added to the old contents would be off
    // by 99, far beyond the tolerance.
    existing = 99.0;
    k.assign(existing);
    EXPECT_TRUE(sameMatrix(existing, generate(rows, cols, k.expected), 1e-12));
  }
}

// The target also appears among the operands.
TEST_P(Expressions, AliasedTargets) {
  struct Case {
    const char* name;
    std::function<void(Matrix&, const Matrix&)> assign;
    // Takes the operands as they were before the assignment, since the target no longer holds its
    // old values when the check runs.
    std::function<double(const Matrix&, const Matrix&, int, int)> expected;
  };
  // The danger is a target written before it has been read as an operand. For a = b - a with a = 2
  // and b = 5 the answer is 3, but storing b in the target first and then subtracting the target
  // would give 0.
  const Case cases[] = {
      {"a = a + b", [](Matrix& x, const Matrix& y) { x = x + y; },
       [](const Matrix& x, const Matrix& y, int i, int j) { return x(i, j) + y(i, j); }},
      {"a = b - a", [](Matrix& x, const Matrix& y) { x = y - x; },
       [](const Matrix& x, const Matrix& y, int i, int j) { return y(i, j) - x(i, j); }},
      {"a = a * 2 - a", [](Matrix& x, const Matrix&) { x = x * 2.0 - x; },
       [](const Matrix& x, const Matrix&, int i, int j) { return x(i, j) * 2.0 - x(i, j); }},
      {"a = ~a * b", [](Matrix& x, const Matrix& y) { x = ~x * y; },
       [](const Matrix& x, const Matrix& y, int i, int j) { return x(i, j) * y(i, j); }},
      {"a = b - (b - a)", [](Matrix& x, const Matrix& y) { x = y - (y - x); },
       [](const Matrix& x, const Matrix& y, int i, int j) { return y(i, j) - (y(i, j) - x(i, j)); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The work is done on a copy because k.expected still reads the fixture's a after the
    // assignment.
    Matrix x(a);
    k.assign(x, b);
    EXPECT_TRUE(sameMatrix(x, generate(rows, cols, [&](int i, int j) { return k.expected(a, b, i, j); }), 1e-12));
  }
}

// Both tests of the suite run once for each shape. The three larger shapes are not square, so
// swapped row and column counts cannot pass unnoticed.
INSTANTIATE_TEST_SUITE_P(Shapes, Expressions,
                         ::testing::Values(std::make_pair(1, 1), std::make_pair(3, 5), std::make_pair(7, 2),
                                           std::make_pair(33, 70)));

TEST(MatrixExpression, SumLeavesOperandsEqualToB) {
  const Matrix a = randomMatrix(6, 6, 1), b = randomMatrix(6, 6, 2);
  Matrix c(6, 6);
  // a is used twice in one tree. The result equals b only up to rounding, because b loses low bits
  // when a is added and then removed.
  c = a + b - a;
  EXPECT_TRUE(sameMatrix(c, b, 1e-12));
}

TEST(MatrixExpression, Products) {
  const Matrix a = randomMatrix(2, 3, 5), b = randomMatrix(3, 4, 6);
  // Starts empty, so it must take its size from the product: the rows of a and the columns of b,
  // 2x4.
  Matrix c;
  c = a * b;
  EXPECT_EQ(c.getRows(), 2);
  EXPECT_EQ(c.getCols(), 4);
  EXPECT_TRUE(sameMatrix(c, product(a, b), 1e-12));

  // Sizes that exercise the banded loops: odd rows, inner size not a multiple of 4 or of a band.
  for (auto [r, k, s] : {std::make_tuple(1, 1, 1), std::make_tuple(5, 3, 7), std::make_tuple(9, 131, 260),
                         std::make_tuple(3, 258, 513)}) {
    SCOPED_TRACE(std::to_string(r) + "x" + std::to_string(k) + " * " + std::to_string(k) + "x" + std::to_string(s));
    const Matrix x = randomMatrix(r, k, 7), y = randomMatrix(k, s, 8);
    Matrix z;
    z = x * y;
    // Looser than the 1e-12 used for small products, since an element here can sum up to 258 terms
    // and the rounding errors add up.
    EXPECT_TRUE(sameMatrix(z, product(x, y), 1e-9));
  }
}

TEST(MatrixExpression, ProductsInsideLargerExpressions) {
  const Matrix a = randomMatrix(4, 4, 9), b = randomMatrix(4, 4, 10), c = randomMatrix(4, 4, 11);
  // The product is computed once up front because the expected lambdas are called for each
  // element.
  const Matrix ab = product(a, b);
  struct Case {
    const char* name;
    std::function<void(Matrix&)> assign;
    std::function<double(int, int)> expected;
  };
  // The sum is built element by element, so the expected value of (a + b) * c does not depend on
  // the lazy addition being tested.
  const Matrix apb = generate(4, 4, [&](int i, int j) { return a(i, j) + b(i, j); });
  const Matrix sum_c = product(apb, c);
  // A product needs whole rows and columns of its operands, so it cannot be folded into an
  // element-by-element pass like its neighbours. In ~(a * b) * c the inner * is the matrix
  // product, while the ~ on its result makes the outer one element-wise.
  const Case cases[] = {
      {"a * b + c", [&](Matrix& t) { t = a * b + c; }, [&](int i, int j) { return ab(i, j) + c(i, j); }},
      {"c - a * b", [&](Matrix& t) { t = c - a * b; }, [&](int i, int j) { return c(i, j) - ab(i, j); }},
      {"(a + b) * c", [&](Matrix& t) { t = (a + b) * c; }, [&](int i, int j) { return sum_c(i, j); }},
      {"a * b * 2", [&](Matrix& t) { t = a * b * 2.0; }, [&](int i, int j) { return ab(i, j) * 2.0; }},
      {"~(a * b) * c", [&](Matrix& t) { t = ~(a * b) * c; }, [&](int i, int j) { return ab(i, j) * c(i, j); }},
      {"(a * b) / 2 - 1", [&](Matrix& t) { t = (a * b) / 2.0 - 1.0; }, [&](int i, int j) { return ab(i, j) / 2.0 - 1.0; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Matrix t;
    k.assign(t);
    EXPECT_TRUE(sameMatrix(t, generate(4, 4, k.expected), 1e-9));
  }
}

TEST(MatrixExpression, AliasedProducts) {
  const Matrix a0 = randomMatrix(3, 3, 12), b = randomMatrix(3, 3, 13);
  Matrix a(a0);
  // Writing straight into a would spoil the product: element (1, 2) still needs the old a(1, 1),
  // which the first result would already have replaced. The same holds for the right operand
  // below, where element (2, 1) needs the old c(1, 1). a0 keeps the original values for the check.
  a = a * b;
  EXPECT_TRUE(sameMatrix(a, product(a0, b), 1e-12));
  Matrix c(b);
  c = a0 * c;
  EXPECT_TRUE(sameMatrix(c, product(a0, b), 1e-12));
  Matrix d(a0);
  // Here the target is both factors of the product and also a separate term, so its old values are
  // needed even after the product is known.
  d = d * d + d;
  const Matrix dd = product(a0, a0);
  EXPECT_TRUE(sameMatrix(d, generate(3, 3, [&](int i, int j) { return dd(i, j) + a0(i, j); }), 1e-12));
}

TEST(MatrixExpression, Powers) {
  const Matrix a = randomMatrix(3, 3, 14);
  Matrix square, product2, cube;
  square = a ^ 2;
  product2 = a * a;
  EXPECT_TRUE(sameMatrix(square, product2));
  cube = a ^ 3;
  EXPECT_TRUE(sameMatrix(cube, product(product(a, a), a), 1e-9));
  Matrix identity;
  // The zeroth power is the identity of the operand's size, not a matrix of ones.
  identity = a ^ 0;
  EXPECT_TRUE(sameMatrix(identity, generate(3, 3, [](int i, int j) { return i == j ? 1.0 : 0.0; })));
  Matrix sumSquared;
  sumSquared = (a + a) ^ 2;  // the operand is evaluated first
  // Since (a + a) is 2a, its square is 4 times the square of a.
  EXPECT_TRUE(sameMatrix(sumSquared, generate(3, 3, [&](int i, int j) { return 4 * product2(i, j); }), 1e-9));
  Matrix self(a);
  self = self ^ 2;
  EXPECT_TRUE(sameMatrix(self, product2));

  Matrix t(3, 3);
  // Whole exponents from zero up are accepted. A fraction and a negative whole number are refused
  // with the same text, so -1 does not mean the inverse.
  EXPECT_TRUE(throwsError([&] { t = a ^ 2.5; }, typeid(Matrix), "EXPRESSION ERROR", "Matrix must powered by int."));
  EXPECT_TRUE(throwsError([&] { t = a ^ -1; }, typeid(Matrix), "EXPRESSION ERROR", "Matrix must powered by int."));
}

TEST(MatrixExpression, OperatorSizeErrorsCarryNoText) {
  const Matrix a23(2, 3), b23(2, 3), b32(3, 2), s(2, 2);
  Matrix target(2, 3);
  // Each pair fails for the meaning its operator has: a 2x3 and a 3x2 matrix could be multiplied
  // as matrices, but the ~ asks for equal sizes and so they are refused.
  const std::function<void()> cases[] = {
      [&] { target = a23 + b32; },
      [&] { target = a23 - b32; },
      [&] { target = a23 * b23; },      // 3 columns against 2 rows
      [&] { target = ~a23 * b32; },     // element-wise needs equal sizes
      [&] { target = a23 * ~s; },
      [&] { target = a23 ^ 2; },        // not square
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(throwsError(cases[i], typeid(Exception), "", ""));
  }
  // None of the six refusals may have touched the target, which still equals a newly built 2x3
  // matrix.
  EXPECT_TRUE(sameMatrix(target, Matrix(2, 3)));
}

TEST(MatrixExpression, AssignmentSizeMismatch) {
  const Matrix a(2, 3), b(3, 4);
  Matrix wrong(2, 2);
  // The expressions themselves are valid, giving 2x3 and 2x4. It is the target that refuses: a
  // matrix that already has elements is not resized, unlike an empty one. This error carries a
  // class, title and text, which the operators' own size errors do not.
  EXPECT_TRUE(throwsError([&] { wrong = a + a; }, typeid(Matrix), "EXPRESSION ERROR", "Matrix size did not matched"));
  EXPECT_TRUE(throwsError([&] { wrong = a * b; }, typeid(Matrix), "EXPRESSION ERROR", "Matrix size did not matched"));
}

TEST(MatrixExpression, ConstructorsCheckKindAndSize) {
  const Matrix a(2, 2), b(2, 2), wide(2, 3);
  Waveform::ZERO zero;
  Range r, c;
  // Not a comparison: the overloaded operators set the bounds of the range, here rows 1 to 2.
  1 <= r <= 2;
  1 <= c <= 2;
  const char* format = "Operad format was failed.";
  // The stated sizes all fit their operands, so the kind is the sole reason for refusal. Each
  // constructor form takes just the kinds that suit its operands: a matrix with a number cannot be
  // PLUS, and two matrices cannot be POW.
  const std::function<void()> refusedKinds[] = {
      [&] { MatrixExpression(2, 2, a, 1.0, Matrix::PLUS); },
      [&] { MatrixExpression(2, 2, a, 1.0, Matrix::RANGE); },
      [&] { MatrixExpression(2, 2, a, b, Matrix::PLUS_SCALAR); },
      [&] { MatrixExpression(2, 2, a, b, Matrix::POW); },
      [&] { MatrixExpression(2, 2, a, r, c, Matrix::PLUS); },
      [&] { MatrixExpression(2, 2, zero, zero, Matrix::MUL); },
      [&] { MatrixExpression(2, 2, a, b, Matrix::INSTANCE); },
  };
  for (size_t i = 0; i < std::size(refusedKinds); i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(throwsError(refusedKinds[i], typeid(MatrixExpression), "EXPRESSION ERROR", format));
  }
  // A stated size that the operands do not give would make evaluation walk past them.
  const char* size = "Matrix size did not matched";
  // Now the kinds suit the operands and the sizes are at fault. A 2x2 by 2x3 product gives 2x3,
  // not the stated 2x2; the POW case states its operand's size correctly but is not square; the
  // ranges select 2x2, not 2x3.
  const std::function<void()> wrongSizes[] = {
      [&] { MatrixExpression(3, 3, a, b, Matrix::PLUS); },
      [&] { MatrixExpression(2, 2, a, wide, Matrix::MUL_MASK); },
      [&] { MatrixExpression(2, 2, a, wide, Matrix::MUL); },
      [&] { MatrixExpression(2, 3, wide, 2.0, Matrix::POW); },
      [&] { MatrixExpression(5, 1, a, 2.0, Matrix::MUL_SCALAR); },
      [&] { MatrixExpression(2, 3, a, r, c, Matrix::RANGE); },
  };
  for (size_t i = 0; i < std::size(wrongSizes); i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(throwsError(wrongSizes[i], typeid(MatrixExpression), "EXPRESSION ERROR", size));
  }
}

TEST(MatrixExpression, QuotientKindDividesElementByElement) {
  const Matrix a = randomMatrix(3, 4, 15), b = randomMatrix(3, 4, 16);
  Matrix t;
  t = MatrixExpression(3, 4, a, b, Matrix::DIV);
  EXPECT_TRUE(sameMatrix(t, generate(3, 4, [&](int i, int j) { return a(i, j) / b(i, j); })));
  const Matrix sq = randomMatrix(3, 3, 20);
  t = MatrixExpression(3, 4, sq * a, b, Matrix::DIV);  // an operand that needs a temporary
  const Matrix sa = product(sq, a);
  EXPECT_TRUE(sameMatrix(t, generate(3, 4, [&](int i, int j) { return sa(i, j) / b(i, j); }), 1e-12));
  Matrix u;
  // As the subtracted part of a larger tree, the quotient must reach the target with its sign
  // reversed.
  u = a * 2.0 - MatrixExpression(3, 4, a, b, Matrix::DIV);
  EXPECT_TRUE(sameMatrix(u, generate(3, 4, [&](int i, int j) { return a(i, j) * 2.0 - a(i, j) / b(i, j); }), 1e-12));
}

TEST(MatrixExpression, WaveKindIsTheGridOfSums) {
  const Waveform::LINEAR rows(10.0);
  const Waveform::MONOMIAL cols(2, 1.0);
  Matrix t;
  // Element (i, j) is the row wave at i plus the column wave at j, counted from 1. With these
  // waves that is 10i + j * j, so element (2, 3) is 20 + 9 = 29.
  t = MatrixExpression(3, 4, rows, cols, Matrix::WAVE);
  EXPECT_TRUE(sameMatrix(t, generate(3, 4, [](int i, int j) { return 10.0 * i + j * j; })));
  const Matrix a = randomMatrix(3, 4, 17);
  // Subtracting the grid must negate both parts of the sum, not just the row wave.
  t = a - MatrixExpression(3, 4, rows, cols, Matrix::WAVE);
  EXPECT_TRUE(sameMatrix(t, generate(3, 4, [&](int i, int j) { return a(i, j) - (10.0 * i + j * j); })));
  EXPECT_TRUE(sameMatrix(Matrix(MatrixExpression(3, 4, rows, cols, Matrix::WAVE)),
                         Matrix::mesh(rows, 3, cols, 4)));
}

TEST(MatrixExpression, ConstructingAMatrixEvaluates) {
  const Matrix a = randomMatrix(3, 3, 18), b = randomMatrix(3, 3, 19);
  const Matrix sum = a + b;
  EXPECT_TRUE(sameMatrix(sum, generate(3, 3, [&](int i, int j) { return a(i, j) + b(i, j); })));
  const MatrixExpression expression = a * 2.0;
  // Seen as a plain Matrix, the object is still an unevaluated expression with no elements of its
  // own. Copying it through this reference must therefore evaluate it rather than copy storage.
  const Matrix& asMatrix = expression;
  const Matrix twice(asMatrix);
  EXPECT_TRUE(sameMatrix(twice, generate(3, 3, [&](int i, int j) { return a(i, j) * 2.0; })));
}

TEST(MatrixExpression, EmptyOperandsAreRefused) {
  const Matrix empty, full(2, 2);
  Matrix t(2, 2);
  // 2x2 against 0x0 is a size mismatch, so the operator refuses it. Two empty operands agree in
  // size and get past that check; the error then comes from giving the target zero rows.
  EXPECT_TRUE(throwsError([&] { t = full + empty; }, typeid(Exception), "", ""));
  Matrix also;
  EXPECT_TRUE(throwsError([&] { also = empty + empty; }, typeid(Matrix), "FORMAT ERROR", "Number of rows must be positive integer."));
  EXPECT_TRUE(throwsError([&] { also = empty * 2.0; }, typeid(Matrix), "FORMAT ERROR", "Number of rows must be positive integer."));
}

TEST(MatrixExpression, TrackPrintsTheTree) {
  const Matrix a(2, 2), b(2, 2);
  // Named so that its address is known. The expected text holds the addresses of sum, a and b
  // themselves, so the tree must refer to its operands and not to copies. Each level indents by
  // one space, and the number 2.0 gets no line.
  const MatrixExpression sum = a + b;
  const MatrixExpression e = sum * 2.0;
  std::ostringstream expected;
  expected << "Matrix op*:" << static_cast<const void*>(&e) << "\n"
           << " Matrix op+:" << static_cast<const void*>(&sum) << "\n"
           << "  Matrix 2*2:" << static_cast<const void*>(&a) << "\n"
           << "  Matrix 2*2:" << static_cast<const void*>(&b) << "\n";
  testing::internal::CaptureStdout();
  e.track(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());

  struct Case { Matrix::OPERAND op; char symbol; };
  const Case symbols[] = {{Matrix::RANGE, 'R'}, {Matrix::MINUS, '-'}, {Matrix::MUL_MASK, '.'},
                          {Matrix::POW, '^'}, {Matrix::WAVE, 'W'}, {Matrix::MASK, '~'}};
  // The table is indexed by the enumerator's value, so a change in the order of Matrix::OPERAND
  // needs the same change in the table.
  for (const Case& s : symbols) EXPECT_EQ(MatrixExpression::OPERAND_SYMBOL[s.op], s.symbol);
}

TEST(MatrixExpression, NonViewsHaveNoElements) {
  const Matrix a(2, 2);
  const MatrixExpression e = a + a;
  EXPECT_FALSE(e.has_instance());
  EXPECT_EQ(e.instance_ptr(), nullptr);
  // A sum has no stored elements to refer to, so element access throws instead of computing the
  // value on demand.
  EXPECT_TRUE(throwsError([&] { e(1, 1); }, typeid(Exception), "", ""));
  MatrixExpression copy(e);
  EXPECT_EQ(&copy.slide(1, 1), &copy);  // nothing to do
  EXPECT_EQ(&copy.transpose(), &copy);
  EXPECT_EQ(copy.getRows(), 2);
}

// Row-wise evaluation must give exactly what accumulating the tree into a zero-filled
// target with the kernels gives: same operations, same order, same roundings.
TEST(MatrixExpression, RowwiseEvaluationMatchesTheKernelTableExactly) {
  // Magnitudes from 1e-8 to 1e8, so that a different order of additions shows.
  const auto mixed = [](unsigned seed) {
    Matrix m = randomMatrix(9, 13, seed);
    std::mt19937 gen(seed);
    // With doubles near 1e8 about 1.5e-8 apart, (1e8 + 1e-8) - 1e8 gives about 1.5e-8, while (1e8
    // - 1e8) + 1e-8 gives 1e-8. Such differences expose a changed order.
    std::uniform_int_distribution<int> exponent(-8, 8);
    for (int i = 1; i <= 9; i++)
      for (int j = 1; j <= 13; j++) m(i, j) *= std::pow(10.0, exponent(gen));
    // Zeros of both signs test the start from zero: 0.0 * -1 is -0.0, but adding that to a
    // zero-filled target gives +0.0. Storing the product directly would keep the minus sign.
    m(1, 1) = 0.0;
    m(2, 2) = -0.0;
    return m;
  };
  const Matrix a = mixed(31), b = mixed(32), c = mixed(33);
  // Builds a subexpression in its own zero-filled matrix, for the places where a kernel needs the
  // finished value of an operand.
  const auto temp = [](const std::function<void(Matrix&)>& fill) {
    Matrix t(9, 13);
    fill(t);
    return t;
  };
  struct Case {
    const char* name;
    std::function<void(Matrix&)> assign;
    std::function<void(Matrix&)> kernels;  // on a zero-filled target
  };
  // The last argument of a kernel call tells whether the term is added (true) or subtracted
  // (false). The calls follow the expression from left to right, and reordering them would change
  // the roundings.
  const Case cases[] = {
      {"a + b - a", [&](Matrix& t) { t = a + b - a; },
       [&](Matrix& t) { t.add(a, true); t.add(b, true); t.add(a, false); }},
      {"six terms and a number", [&](Matrix& t) { t = a + b + c - a + b - c + 1.0; },
       [&](Matrix& t) {
         t.add(a, true); t.add(b, true); t.add(c, true); t.add(a, false); t.add(b, true); t.add(c, false);
         t.add(1.0, true);
       }},
      {"a * 2 - 1", [&](Matrix& t) { t = a * 2.0 - 1.0; }, [&](Matrix& t) { t.mul(a, 2.0, true); t.add(1.0, false); }},
      {"(a + b) * 3", [&](Matrix& t) { t = (a + b) * 3.0; },
       [&](Matrix& t) { t.mul(temp([&](Matrix& s) { s.add(a, true); s.add(b, true); }), 3.0, true); }},
      {"c - (a * 2 + b - 7) * 0.3", [&](Matrix& t) { t = c - (a * 2.0 + b - 7.0) * 0.3; },
       [&](Matrix& t) {
         t.add(c, true);
         // The bracket is finished in a temporary before it is scaled. Scaling a * 2, b and 7 by
         // 0.3 one at a time would round differently.
         t.mul(temp([&](Matrix& s) { s.mul(a, 2.0, true); s.add(b, true); s.add(7.0, false); }), 0.3, false);
       }},
      {"~a * b - c / 3", [&](Matrix& t) { t = ~a * b - c / 3.0; },
       [&](Matrix& t) { t.mul_mask(a, b, true); t.div(c, 3.0, false); }},
      {"(~(a - b) * (c + 1)) * 0.5 + a", [&](Matrix& t) { t = (~(a - b) * (c + 1.0)) * 0.5 + a; },
       [&](Matrix& t) {
         // The element-wise product takes two matrices, so both brackets become temporaries first,
         // and their product becomes a third one before it is halved.
         const Matrix d = temp([&](Matrix& s) { s.add(a, true); s.add(b, false); });
         const Matrix e = temp([&](Matrix& s) { s.add(c, true); s.add(1.0, true); });
         t.mul(temp([&](Matrix& s) { s.mul_mask(d, e, true); }), 0.5, true);
         t.add(a, true);
       }},
      {"a * -1", [&](Matrix& t) { t = a * -1.0; }, [&](Matrix& t) { t.mul(a, -1.0, true); }},
      {"b - a * 1", [&](Matrix& t) { t = b - a * 1.0; }, [&](Matrix& t) { t.add(b, true); t.mul(a, 1.0, false); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Matrix actual;
    k.assign(actual);
    Matrix expected(9, 13);
    k.kernels(expected);
    for (int i = 1; i <= 9; i++)
      for (int j = 1; j <= 13; j++) {
        // Compared without a tolerance, since one differing rounding is already a failure.
        EXPECT_EQ(actual(i, j), expected(i, j)) << i << ", " << j;
        // Needed beside the equality check because 0.0 == -0.0 is true.
        EXPECT_EQ(std::signbit(actual(i, j)), std::signbit(expected(i, j))) << i << ", " << j;
      }
  }
}
