#pragma once
// Lazy matrix arithmetic and views. An expression refers to its operands by address and
// must be assigned within the statement that builds it; a view must not outlive its
// source. Sums and differences are evaluated straight into the target with no
// intermediate matrices; element-by-element trees are evaluated one row at a time.
#include <vector>

#include "core/range.h"
#include "matrix/matrix.h"

namespace Oculomata {

class Wave;
class RowPlan;

class MatrixExpression : public Matrix {
public:
  // Symbol printed by track() for each kind, indexed by kind.
  static const char OPERAND_SYMBOL[16];

  // No operands, kind INSTANCE.
  MatrixExpression();
  // PLUS_SCALAR, MINUS_SCALAR, MUL_SCALAR, DIV_SCALAR, POW, POW_MASK of a and s.
  MatrixExpression(int rows, int cols, const Matrix& a, double s, Matrix::OPERAND op);
  // PLUS, MINUS, MUL, DIV, MUL_MASK of a and b.
  MatrixExpression(int rows, int cols, const Matrix& a, const Matrix& b, Matrix::OPERAND op);
  // RANGE or MASK: the region of source starting at (r.int_floor(1), c.int_floor(1)).
  MatrixExpression(int rows, int cols, const Matrix& source, const Range& r, const Range& c,
                   Matrix::OPERAND op);
  // WAVE: element (i, j) = a(i) + b(j).
  MatrixExpression(int rows, int cols, const Wave& a, const Wave& b, Matrix::OPERAND op);
  // Refers to the same operands.
  MatrixExpression(const MatrixExpression& e);
  ~MatrixExpression() override = default;

  // Prints the tree, one line per node, to standard output.
  void track(int depth = 0) const override;
  // On a view: exchanges the region's contents with m.
  Matrix& swap(Matrix& m) override;
  // A view of a matrix with elements; false for every other expression.
  bool has_instance() const override;
  // The matrix owning the elements a view addresses, or null.
  const Matrix* instance_ptr() const override;
  // Region of a view; throws for any other expression.
  void get_element_ptr(double*& base, double*& first, int& stride) const override;
  // Whether m occurs anywhere among the operands.
  bool track_self(const Matrix* m, int& a, int& b, bool under) const override;
  // Adds (plus) or subtracts the expression's value to target.
  void track_and_calculate(Matrix& target, bool plus, bool flag) const override;

  // On a view: writes v into the region.
  Matrix& operator=(double v) override;
  // On a view: copies m into the region; sizes must match.
  Matrix& operator=(const Matrix& m) override;
  // On a view: copies or evaluates e into the region; sizes must match.
  Matrix& operator=(const MatrixExpression& e) override;
  // On a view: element (i, j) of the region.
  double& operator()(int i, int j) const override;
  using Matrix::operator();
  // Do nothing on an expression.
  Matrix& slide(int dr, int dc) override;
  Matrix& transpose() override;

  // Evaluates into a plain matrix (or a view) of this expression's size.
  void evaluate(Matrix& target) const;
  // Evaluates into the region of a view of this expression's size.
  void evaluate(MatrixExpression& view) const;

  // First operand; for a view, its source.
  const Matrix* lhs() const { return lhs_; }
  // Second operand, or null.
  const Matrix* rhs() const { return rhs_; }
  // Number operand of the scalar kinds, exponent of the power kinds.
  double scalar() const { return scalar_; }
  // First row and column of a view within its source.
  int firstRow() const { return rowRange_.int_floor(1); }
  int firstCol() const { return colRange_.int_floor(1); }

private:
  friend class RowPlan;

  bool isView() const { return op_ == RANGE || op_ == MASK; }
  // A view starting at (1, 1) of its source with the source's size.
  bool coversWholeSource() const;
  // Whether the whole tree can be evaluated one row at a time.
  bool rowwise() const;
  // Appends this tree's terms, added (plus) or subtracted, to program p of a row plan.
  void compileRows(RowPlan& plan, int program, bool plus) const;
  // Runs the row-wise evaluation into target; zeroes each row first when assign.
  void evaluateRows(Matrix& target, bool plus, bool assign) const;
  // Zero-fills target and evaluates into it.
  void evaluateFresh(Matrix& target) const;
  // Whether evaluating straight into a target can neither fail nor allocate once it has
  // begun writing; when it is false the value is computed aside and then moved in.
  bool cannotFailWhileWriting() const;
  // Whether a WAVE node (which calls the waves' own code) occurs in the tree.
  bool hasWave() const;

  const Matrix* lhs_;
  const Matrix* rhs_;
  const Wave* rowWave_;
  const Wave* colWave_;
  Range rowRange_;
  Range colRange_;
  double scalar_;
};

// Element-wise sums and differences with a number.
MatrixExpression operator+(const Matrix& a, double s);
MatrixExpression operator-(const Matrix& a, double s);
// Every element times or divided by s.
MatrixExpression operator*(const Matrix& a, double s);
MatrixExpression operator/(const Matrix& a, double s);
// Element-wise power of a ~ view; otherwise the matrix power of a square matrix.
MatrixExpression operator^(const Matrix& a, double s);
// Sum and difference of two matrices of equal size.
MatrixExpression operator+(const Matrix& a, const Matrix& b);
MatrixExpression operator-(const Matrix& a, const Matrix& b);
// Element-wise product when either side is a ~ view (equal sizes); otherwise the matrix
// product (a's columns = b's rows).
MatrixExpression operator*(const Matrix& a, const Matrix& b);
// Marks all of a for element-by-element arithmetic.
MatrixExpression operator~(const Matrix& a);

}  // namespace Oculomata
