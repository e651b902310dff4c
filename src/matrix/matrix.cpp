// Matrix storage, element access, assignment and output.
#include "matrix/matrix.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "core/exception.h"
#include "matrix/index_check.h"
#include "matrix/row_kernels.h"

namespace Oculomata {

namespace {
// Goes by the object's real type, because a view or expression can arrive through a plain Matrix
// reference; null means m is no expression.
const MatrixExpression* asExpression(const Matrix& m) {
  return dynamic_cast<const MatrixExpression*>(&m);
}
}  // namespace

// Defined whether or not this library has the checks on, so a caller built with them still links.
void matrixIndexOutOfRange(const char* file, int line) {
  std::fprintf(stderr, "Oculomata: matrix index out of range (%s:%d)\n", file, line);
  std::abort();
}

// The virtual get_element_ptr lets a view report its own region. For a 2-column region in a matrix
// 5 columns wide, stride is 5 and row(3) is first + 10.
Matrix::elem_ptr::elem_ptr(const Matrix& m) {
  m.get_element_ptr(base, first, stride);
  rows = m.getRows();
}

Matrix::Matrix()
    : rows_(0), cols_(0), size_(0), elements_(nullptr), hasInstance_(false), op_(INSTANCE) {}

// size_ stays 0 and hasInstance_ false, so the destructor frees nothing for such an object.
Matrix::Matrix(int rows, int cols, OPERAND op)
    : rows_(rows), cols_(cols), size_(0), elements_(nullptr), hasInstance_(false), op_(op) {}

Matrix::Matrix(int rows, int cols) : Matrix() { set(rows, cols); }

// Delegating to Matrix() completes the object first, so if the copy or evaluation below throws,
// the destructor still runs and frees the new elements.
Matrix::Matrix(const Matrix& m) : Matrix() {
  set_roughly(m.rows_, m.cols_);
  if (const MatrixExpression* e = asExpression(m)) {
    *this = *e;
  } else {
    substitute(m);
  }
}

Matrix::Matrix(Matrix&& m) noexcept : Matrix() {
  if (m.op_ == INSTANCE && !asExpression(m)) {
    exchangeStorage(m);
    return;
  }
  set_roughly(m.rows_, m.cols_);
  if (const MatrixExpression* e = asExpression(m)) {
    *this = *e;
  } else {
    substitute(m);
  }
}

Matrix::Matrix(const MatrixExpression& e) : Matrix() {
  set_roughly(e.getRows(), e.getCols());
  *this = e;
}

Matrix::~Matrix() {
  if (hasInstance_) delete[] elements_;
}

void Matrix::throwNoMemory() const {
  throw Exception(typeid(*this), "NO MEMORY ERROR", "Memory not allocated");
}

void Matrix::throwSizeMismatch() const {
  throw Exception(typeid(*this), "EXPRESSION ERROR", "Matrix size did not matched");
}

// Existing elements are kept even when their size differs from the request, so callers compare
// sizes themselves. The counts are checked first and throw in either case.
Matrix& Matrix::set_roughly(int rows, int cols) {
  if (rows <= 0) throw Exception(typeid(*this), "FORMAT ERROR", "Number of rows must be positive integer.");
  if (cols <= 0) throw Exception(typeid(*this), "FORMAT ERROR", "Number of columns must be positive integer.");
  if (hasInstance_) return *this;
  // size_ is an int: refuse element counts it cannot hold instead of wrapping around.
  if (static_cast<long long>(rows) * cols > INT_MAX) throwNoMemory();
  // A failing new throws before any field changes, leaving the matrix as it was.
  elements_ = new double[static_cast<size_t>(rows) * static_cast<size_t>(cols)];
  rows_ = rows;
  cols_ = cols;
  size_ = rows * cols;
  hasInstance_ = true;
  return *this;
}

Matrix& Matrix::set(int rows, int cols) {
  if (hasInstance_) return *this;
  set_roughly(rows, cols);
  std::memset(elements_, 0, sizeof(double) * static_cast<size_t>(size_));
  return *this;
}

namespace {
// A count of grid steps, truncated toward zero; values no int can hold count as 0 so that
// allocation refuses them with its own message.
int stepCount(double span, double step) {
  // A span of 10 with step 3 gives 3. A zero step gives infinity or NaN; the negated test below
  // turns both into 0, as it does a negative count.
  const double n = std::trunc(span / step);
  if (!(n >= 0 && n <= INT_MAX)) return 0;
  return static_cast<int>(n);
}
}  // namespace

Matrix& Matrix::set(Range r, double rstep, Range c, double cstep) {
  if (hasInstance_) return *this;
  const double lr = r.lower, ur = r.upper, lc = c.lower, uc = c.upper;
  set_roughly(stepCount(ur - lr, rstep), stepCount(uc - lc, cstep));
  for (int i = 0; i < rows_; i++) {
    double* row = elements_ + static_cast<long>(i) * cols_;
    // Values come from the index, not a running sum, so rounding errors do not pile up. Rows from
    // 0 to 2 by 1 and columns from 10 to 30 by 10 give 10, 20 and then 11, 21.
    const double rv = lr + i * rstep;
    for (int j = 0; j < cols_; j++) row[j] = rv + (lc + j * cstep);
  }
  return *this;
}

void Matrix::destroy() {
  if (hasInstance_) delete[] elements_;
  elements_ = nullptr;
  hasInstance_ = false;
  size_ = 0;
  rows_ = 0;
  cols_ = 0;
}

bool Matrix::has_instance() const { return hasInstance_; }

const Matrix* Matrix::instance_ptr() const { return hasInstance_ ? this : nullptr; }

void Matrix::get_element_ptr(double*& base, double*& first, int& stride) const {
  if (!hasInstance_) throwNoMemory();
  base = elements_;
  first = elements_;
  stride = cols_;
}

// Compares addresses, not contents. The counters are only added to, so their starting values are
// the caller's.
bool Matrix::track_self(const Matrix* m, int& a, int& b, bool under) const {
  if (m != this) return false;
  if (under) a++;
  else b++;
  return true;
}

void Matrix::track_and_calculate(Matrix&, bool, bool) const {
  throw Exception(typeid(*this), "SYSTEM EXPRESSION ERROR", "Please notify this error to developers");
}

double& Matrix::operator()(int i, int j) const {
  if (!hasInstance_) throw Exception(typeid(*this), "OPERAND ERROR", "This operated matrix has no instance");
  OCULOMATA_CHECK_INDEX(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
  // With 3 columns, element (2, 3) is at offset 1 * 3 + 2 = 5.
  return elements_[static_cast<long>(i - 1) * cols_ + (j - 1)];
}

Matrix& Matrix::operator=(double v) {
  // A number carries no shape to allocate from, so an empty matrix is refused here, unlike in the
  // matrix assignments.
  if (!hasInstance_) throwNoMemory();
  return substitute(v);
}

Matrix& Matrix::operator=(const Matrix& m) {
  if (const MatrixExpression* e = asExpression(m)) return *this = *e;
  if (!hasInstance_) set_roughly(m.rows_, m.cols_);
  if (!check_size_equal(m)) throwSizeMismatch();
  return substitute(m);
}

Matrix& Matrix::operator=(const MatrixExpression& e) {
  if (!hasInstance_) {
    // An empty matrix stays empty when the evaluation fails.
    const int rows = rows_, cols = cols_;
    set_roughly(e.getRows(), e.getCols());
    try {
      // Elements now exist, so this second pass skips the allocation and goes on to the size check
      // and evaluation.
      return *this = e;
    } catch (...) {
      // destroy also zeroes the shape, hence the saved counts are put back after it.
      destroy();
      rows_ = rows;
      cols_ = cols;
      throw;
    }
  }
  if (!check_size_equal(e)) throwSizeMismatch();
  // An expression that already addresses elements is copied, which also handles overlap with this
  // matrix; otherwise its value is computed straight into this one.
  if (e.has_instance()) return substitute(e);
  e.evaluate(*this);
  return *this;
}

Matrix& Matrix::substitute(double v) {
  const elem_ptr t(*this);
  // Fills cols_ values per row, not stride, so a view leaves its owner's other columns untouched.
  for (int i = 1; i <= t.rows; i++) MatrixRows::fill(t.row(i), cols_, v);
  return *this;
}

Matrix& Matrix::substitute(const Matrix& m) {
  if (!check_size_equal(m)) throwSizeMismatch();
  const elem_ptr t(*this);
  const elem_ptr s(m);
  // Overlapping regions of one matrix: read everything before writing anything.
  if (t.base == s.base && t.first != s.first) {
    // The copy has storage of its own, so the nested call finds different bases and does not come
    // back here.
    Matrix copy(m);
    return substitute(copy);
  }
  // Same start and same size mean the same region: nothing to copy, and memcpy must not be given
  // overlapping rows.
  if (t.first == s.first) return *this;
  const size_t bytes = sizeof(double) * static_cast<size_t>(cols_);
  for (int i = 1; i <= rows_; i++) std::memcpy(t.row(i), s.row(i), bytes);
  return *this;
}

double Matrix::max() const {
  if (!has_instance()) throw Exception(typeid(*this), "OPERAND ERROR", "This operated matrix has no instance");
  const elem_ptr p(*this);
  // Starting from a real element rather than 0 keeps the result right when every element is
  // negative.
  double current = p.first[0];
  for (int i = 1; i <= p.rows; i++) {
    const double* row = p.row(i);
    for (int j = 0; j < cols_; j++)
      if (current <= row[j]) current = row[j];
  }
  return current;
}

double Matrix::min() const {
  if (!has_instance()) throw Exception(typeid(*this), "OPERAND ERROR", "This operated matrix has no instance");
  const elem_ptr p(*this);
  double current = p.first[0];
  for (int i = 1; i <= p.rows; i++) {
    const double* row = p.row(i);
    for (int j = 0; j < cols_; j++)
      if (row[j] <= current) current = row[j];
  }
  return current;
}

// Writes through the region, so calling it on a view changes the owner's elements.
Matrix& Matrix::each(double (*f)(double)) {
  const elem_ptr p(*this);
  for (int i = 1; i <= p.rows; i++) {
    double* row = p.row(i);
    for (int j = 0; j < cols_; j++) row[j] = f(row[j]);
  }
  return *this;
}

void Matrix::track(int depth) const {
  std::cout << std::string(depth > 0 ? depth : 0, ' ') << "Matrix " << rows_ << "*" << cols_ << ":"
            << static_cast<const void*>(this) << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Matrix& m) {
  // Tested before the cursor is built, since elem_ptr throws when there are no elements.
  if (!m.has_instance()) return out;
  const Matrix::elem_ptr p(m);
  for (int i = 1; i <= p.rows; i++) {
    const double* row = p.row(i);
    for (int j = 0; j < m.getCols(); j++) out << row[j] << '\t';
    out << std::endl;
  }
  return out;
}

}  // namespace Oculomata
