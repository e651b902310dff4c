// Building expressions and views, and using views as matrices.
#include "matrix/matrix_expression.h"

#include <iostream>
#include <string>
#include <typeinfo>

#include "core/exception.h"
#include "matrix/index_check.h"
#include "matrix/matrix.h"

namespace Oculomata {

// track() indexes this with op_ and no bounds check, so the entries must follow the numbering of
// OPERAND and cover every kind. The signs + - * / and ^ each appear twice, so a printed symbol
// alone does not identify the kind.
const char MatrixExpression::OPERAND_SYMBOL[16] = {'N', 'S', 'R', '+', '-', '*', '/', '+',
                                                   '-', '*', '/', '.', '^', '^', 'W', '~'};

namespace {
[[noreturn]] void refuseKind() {
  throw Exception(typeid(MatrixExpression), "EXPRESSION ERROR", "Operad format was failed.");
}
[[noreturn]] void refuseSize() {
  throw Exception(typeid(MatrixExpression), "EXPRESSION ERROR", "Matrix size did not matched");
}
void requirePositive(int rows, int cols) {
  if (rows <= 0) throw Exception(typeid(MatrixExpression), "FORMAT ERROR", "Number of rows must be positive integer.");
  if (cols <= 0) throw Exception(typeid(MatrixExpression), "FORMAT ERROR", "Number of columns must be positive integer.");
}
// The middle statement is not a discarded comparison: Range overloads <=, and the chain stores
// both ends in r. Removing it would return an unbounded range.
Range closed(int first, int last) {
  Range r;
  first <= r <= last;
  return r;
}
}  // namespace

// The building constructors delegate here first, so operand pointers are null until their checks
// pass and they fill in the operands their kind uses.
MatrixExpression::MatrixExpression()
    : Matrix(0, 0, INSTANCE), lhs_(nullptr), rhs_(nullptr), rowWave_(nullptr), colWave_(nullptr),
      scalar_(0.0) {}

// Shallow copy: only addresses, ranges and the number are taken, so a copied view addresses the
// same elements as the original.
MatrixExpression::MatrixExpression(const MatrixExpression& e)
    : Matrix(e.rows_, e.cols_, e.op_), lhs_(e.lhs_), rhs_(e.rhs_), rowWave_(e.rowWave_),
      colWave_(e.colWave_), rowRange_(e.rowRange_), colRange_(e.colRange_), scalar_(e.scalar_) {}

// The stated size must be the size the operands give, or evaluation would walk past them.
MatrixExpression::MatrixExpression(int rows, int cols, const Matrix& a, double s, Matrix::OPERAND op)
    : MatrixExpression() {
  switch (op) {
    case PLUS_SCALAR: case MINUS_SCALAR: case MUL_SCALAR: case DIV_SCALAR: case POW_MASK: break;
    // Only squareness is checked here. The exponent is tested in Matrix::pow(), so a negative or
    // fractional one throws on evaluation, not when the expression is built.
    case POW:
      if (a.getRows() != a.getCols()) refuseSize();
      break;
    default: refuseKind();
  }
  if (rows != a.getRows() || cols != a.getCols()) refuseSize();
  rows_ = rows;
  cols_ = cols;
  op_ = op;
  lhs_ = &a;
  scalar_ = s;
}

MatrixExpression::MatrixExpression(int rows, int cols, const Matrix& a, const Matrix& b,
                                   Matrix::OPERAND op)
    : MatrixExpression() {
  switch (op) {
    case PLUS: case MINUS: case DIV: case MUL_MASK:
      if (!a.check_size_equal(b) || rows != a.getRows() || cols != a.getCols()) refuseSize();
      break;
    case MUL:
      // The result takes its rows from a and its columns from b: a 2x3 times a 3x4 must be stated
      // as 2x4.
      if (!a.check_size_mul(b) || rows != a.getRows() || cols != b.getCols()) refuseSize();
      break;
    default: refuseKind();
  }
  rows_ = rows;
  cols_ = cols;
  op_ = op;
  lhs_ = &a;
  rhs_ = &b;
}

MatrixExpression::MatrixExpression(int rows, int cols, const Matrix& source, const Range& r,
                                   const Range& c, Matrix::OPERAND op)
    : MatrixExpression() {
  if (op != RANGE && op != MASK) refuseKind();
  requirePositive(rows, cols);
  // The ranges must be stored before the region check, because firstRow() and firstCol() read
  // them. With firstRow() 4 and 3 rows, the last row is 4 + 3 - 1 = 6, so the source needs at
  // least 6 rows. The sum is done in long long so that it cannot overflow int.
  rowRange_ = r;
  colRange_ = c;
  // The region must lie inside the source.
  if (static_cast<long long>(firstRow()) + rows - 1 > source.getRows() ||
      static_cast<long long>(firstCol()) + cols - 1 > source.getCols())
    refuseSize();
  rows_ = rows;
  cols_ = cols;
  op_ = op;
  lhs_ = &source;
}

MatrixExpression::MatrixExpression(int rows, int cols, const Wave& a, const Wave& b,
                                   Matrix::OPERAND op)
    : MatrixExpression() {
  if (op != WAVE) refuseKind();
  requirePositive(rows, cols);
  rows_ = rows;
  cols_ = cols;
  op_ = op;
  // The waves are kept by address and read during evaluation, so they must live until then.
  rowWave_ = &a;
  colWave_ = &b;
}

// ---- views -------------------------------------------------------------------------------

MatrixExpression Matrix::operator()(Range r, Range c) {
  const int first = r.int_floor(1), last = r.int_ceil(rows_);
  const int firstC = c.int_floor(1), lastC = c.int_ceil(cols_);
  // Both ends are inclusive: rows 2 to 4 give 4 - 2 + 1 = 3.
  const int rows = last - first + 1, cols = lastC - firstC + 1;
  if (rows <= 0) throw Exception(typeid(*this), "FORMAT ERROR", "Number of rows must be positive integer.");
  if (cols <= 0) throw Exception(typeid(*this), "FORMAT ERROR", "Number of columns must be positive integer.");
  // A view of a view addresses the region the user sees, and refers to the outer view's
  // source directly, so it stays valid when the inner view was a temporary.
  const MatrixExpression* inner = dynamic_cast<const MatrixExpression*>(this);
  if (inner && (op_ == RANGE || op_ == MASK)) {
    // Offsets turn positions in the inner view into positions in its source. If the inner view
    // starts at row 3, r0 is 2, and rows 2 to 4 of it become source rows 4 to 6. The result is
    // RANGE even when the inner view is a ~ view, so the element-by-element mark is lost.
    const int r0 = inner->firstRow() - 1, c0 = inner->firstCol() - 1;
    return MatrixExpression(rows, cols, *inner->lhs(), closed(r0 + first, r0 + last),
                            closed(c0 + firstC, c0 + lastC), RANGE);
  }
  return MatrixExpression(rows, cols, *this, closed(first, last), closed(firstC, lastC), RANGE);
}

MatrixExpression Matrix::operator()(Range r, int j) { return (*this)(r, closed(j, j)); }

MatrixExpression Matrix::operator()(int i, Range c) { return (*this)(closed(i, i), c); }

// Evaluation may replace a ~ node by its source only when this holds; a smaller region would not
// match the size of the source's value.
bool MatrixExpression::coversWholeSource() const {
  return isView() && lhs_ && firstRow() == 1 && firstCol() == 1 && check_size_equal(*lhs_);
}

// Recurses through nested views down to the source. A view of an unevaluated sum gives false, so
// it cannot be read or written as a matrix.
bool MatrixExpression::has_instance() const { return isView() && lhs_ && lhs_->has_instance(); }

const Matrix* MatrixExpression::instance_ptr() const {
  return isView() && lhs_ ? lhs_->instance_ptr() : nullptr;
}

// The source fills in all three values first, then each view on the way back moves only first.
// With stride 10, a view starting at (3, 4) adds 2 * 10 + 3 = 23. base stays that of the owning
// matrix, which lets Matrix::mul() detect operands sharing storage with the target.
void MatrixExpression::get_element_ptr(double*& base, double*& first, int& stride) const {
  if (!isView() || !lhs_) throw Exception();
  lhs_->get_element_ptr(base, first, stride);
  first += static_cast<long>(firstRow() - 1) * stride + (firstCol() - 1);
}

double& MatrixExpression::operator()(int i, int j) const {
  OCULOMATA_CHECK_INDEX(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
  double *base, *first;
  int stride;
  get_element_ptr(base, first, stride);
  // Rows are stride apart, not cols_, because a region can be narrower than the matrix that owns
  // it.
  return first[static_cast<long>(i - 1) * stride + (j - 1)];
}

// An expression never compares its own address; the question is passed down to the operands and
// stops at the first match. evaluate() uses the answer to compute into a temporary when the target
// is also read.
bool MatrixExpression::track_self(const Matrix* m, int& a, int& b, bool under) const {
  const bool below = (op_ == MUL || op_ == DIV || op_ == MUL_SCALAR) ? true : under;
  if (lhs_ && lhs_->track_self(m, a, b, below)) return true;
  return rhs_ && rhs_->track_self(m, a, b, below);
}

Matrix& MatrixExpression::operator=(double v) {
  if (!has_instance()) throw Exception();
  return substitute(v);
}

Matrix& MatrixExpression::operator=(const Matrix& m) {
  // An expression can arrive as a plain Matrix reference. The cast selects the overload below,
  // which can evaluate it; the rest of this function only copies existing elements.
  if (const MatrixExpression* e = dynamic_cast<const MatrixExpression*>(&m)) return *this = *e;
  if (!check_size_equal(m)) throwSizeMismatch();
  if (!has_instance() || !m.has_instance()) throwNoMemory();
  return substitute(m);
}

Matrix& MatrixExpression::operator=(const MatrixExpression& e) {
  if (&e == this) {
    if (!has_instance()) throwNoMemory();
    return *this;
  }
  if (!check_size_equal(e)) throwSizeMismatch();
  if (!has_instance()) throwNoMemory();
  // A source with elements is copied directly. Anything else is evaluated, and evaluate() handles
  // a right side that reads this view's own source, as in v = v + b.
  if (e.has_instance()) return substitute(e);
  e.evaluate(*this);
  return *this;
}

Matrix& MatrixExpression::swap(Matrix& m) {
  if (!has_instance() || !m.has_instance()) throwNoMemory();
  if (!check_size_equal(m)) throwSizeMismatch();
  // A region is part of another matrix's storage, so contents are exchanged by copying. The old
  // values must be saved before the next line overwrites them.
  Matrix temp(*this);
  *this = m;
  m = temp;
  return *this;
}

Matrix& MatrixExpression::slide(int, int) { return *this; }

Matrix& MatrixExpression::transpose() { return *this; }

void MatrixExpression::track(int depth) const {
  // A negative depth is clamped to 0, since std::string would convert it to a huge length and
  // throw.
  std::cout << std::string(depth > 0 ? depth : 0, ' ') << "Matrix op" << OPERAND_SYMBOL[op_] << ":"
            << static_cast<const void*>(this) << std::endl;
  if (lhs_) lhs_->track(depth + 1);
  if (rhs_) rhs_->track(depth + 1);
}

// ---- operators ---------------------------------------------------------------------------

namespace {
// Looks at the top node only: ~a is a mask, but ~a + b is a PLUS node, so multiplying that sum by
// a plain matrix gives the matrix product.
bool isMask(const Matrix& m) { return m.getOperand() == Matrix::MASK; }
}  // namespace

MatrixExpression operator+(const Matrix& a, double s) {
  return MatrixExpression(a.getRows(), a.getCols(), a, s, Matrix::PLUS_SCALAR);
}

MatrixExpression operator-(const Matrix& a, double s) {
  return MatrixExpression(a.getRows(), a.getCols(), a, s, Matrix::MINUS_SCALAR);
}

MatrixExpression operator*(const Matrix& a, double s) {
  return MatrixExpression(a.getRows(), a.getCols(), a, s, Matrix::MUL_SCALAR);
}

MatrixExpression operator/(const Matrix& a, double s) {
  return MatrixExpression(a.getRows(), a.getCols(), a, s, Matrix::DIV_SCALAR);
}

// In C++ ^ binds more loosely than + and *, so a + b ^ 2 means (a + b) ^ 2; parentheses are needed
// around the power. A ~ view need not be square.
MatrixExpression operator^(const Matrix& a, double s) {
  if (isMask(a)) return MatrixExpression(a.getRows(), a.getCols(), a, s, Matrix::POW_MASK);
  if (a.getRows() != a.getCols()) throw Exception();
  return MatrixExpression(a.getRows(), a.getCols(), a, s, Matrix::POW);
}

MatrixExpression operator+(const Matrix& a, const Matrix& b) {
  if (!a.check_size_equal(b)) throw Exception();
  return MatrixExpression(a.getRows(), a.getCols(), a, b, Matrix::PLUS);
}

MatrixExpression operator-(const Matrix& a, const Matrix& b) {
  if (!a.check_size_equal(b)) throw Exception();
  return MatrixExpression(a.getRows(), a.getCols(), a, b, Matrix::MINUS);
}

// One marked side is enough: ~a * b with two 2x3 matrices gives a 2x3 result, while a * b would
// need b to have 3 rows.
MatrixExpression operator*(const Matrix& a, const Matrix& b) {
  if (isMask(a) || isMask(b)) {
    if (!a.check_size_equal(b)) throw Exception();
    return MatrixExpression(a.getRows(), a.getCols(), a, b, Matrix::MUL_MASK);
  }
  if (!a.check_size_mul(b)) throw Exception();
  return MatrixExpression(a.getRows(), b.getCols(), a, b, Matrix::MUL);
}

// Builds a view from (1, 1) with the full size of a, so coversWholeSource() holds and a may itself
// be an expression. An empty matrix is refused by the constructor.
MatrixExpression operator~(const Matrix& a) {
  return MatrixExpression(a.getRows(), a.getCols(), a, closed(1, a.getRows()), closed(1, a.getCols()),
                          Matrix::MASK);
}

}  // namespace Oculomata
