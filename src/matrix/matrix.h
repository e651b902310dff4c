#pragma once
// Two-dimensional matrices of doubles, addressed from 1 (row 1, column 1 is the top-left
// element), stored row by row. Arithmetic with operators is lazy: `a + b` builds a
// MatrixExpression (matrix/matrix_expression.h) that is evaluated when it is assigned.
// Every element loop walks a region given by get_element_ptr (first element and row
// stride), so the same code serves plain matrices and views into them.
#include <iosfwd>

#include "core/range.h"

namespace Oculomata {

class MatrixExpression;
class Wave;

class Matrix {
public:
  // What a matrix-like object is: a plain matrix, a view, or an expression kind.
  enum OPERAND {
    NONE = 0,
    INSTANCE = 1,      // owns its elements
    RANGE = 2,         // view of a rectangular region of another matrix
    PLUS = 3,          // matrix + matrix
    MINUS = 4,         // matrix - matrix
    MUL = 5,           // matrix product
    DIV = 6,           // element-by-element quotient (built only by the constructor)
    PLUS_SCALAR = 7,   // matrix + number
    MINUS_SCALAR = 8,  // matrix - number
    MUL_SCALAR = 9,    // matrix * number
    DIV_SCALAR = 10,   // matrix / number
    MUL_MASK = 11,     // element-by-element product
    POW = 12,          // matrix power (repeated product)
    POW_MASK = 13,     // element-by-element power
    WAVE = 14,         // grid of sums of two waves
    MASK = 15          // whole-matrix view marked for element-by-element arithmetic (~a)
  };

  // A cursor over a matrix's region: start of the storage, element (1, 1), row stride and
  // number of rows.
  struct elem_ptr {
    // Start of the storage, element (1, 1), row stride and number of rows.
    double* base;
    double* first;
    int stride;
    int rows;
    // Asks m for its region; throws "Memory not allocated" when m has no elements.
    explicit elem_ptr(const Matrix& m);
    // Start of row i (1-based).
    double* row(int i) const { return first + static_cast<long>(i - 1) * stride; }
  };

  // Empty: no rows, no columns, no elements.
  Matrix();
  // rows x cols zeros.
  Matrix(int rows, int cols);
  // Deep copy of m's elements (m may be a view or an expression, which is evaluated).
  Matrix(const Matrix& m);
  // Takes over m's elements when m is a plain matrix (an empty m gives an empty matrix) and
  // leaves m empty. A view or expression reached through a Matrix reference is copied
  // instead; since a move cannot throw, a failure of that copy ends the program.
  Matrix(Matrix&& m) noexcept;
  // A new matrix holding the value of e.
  Matrix(const MatrixExpression& e);
  virtual ~Matrix();

  // Prints "Matrix <rows>*<cols>:<address>" after depth spaces to standard output.
  virtual void track(int depth = 0) const;
  // Exchanges contents with m: constant time between two owners, by copy otherwise.
  virtual Matrix& swap(Matrix& m);
  // Whether the elements this object addresses exist.
  virtual bool has_instance() const;
  // The matrix owning the elements this object addresses, or null.
  virtual const Matrix* instance_ptr() const;
  // Start of the storage, address of element (1, 1) and row stride of this region.
  virtual void get_element_ptr(double*& base, double*& first, int& stride) const;
  // Whether m occurs in this object (as itself or as an operand).
  virtual bool track_self(const Matrix* m, int& a, int& b, bool under) const;
  // Adds (plus) or subtracts this expression's value to target; not for plain matrices.
  virtual void track_and_calculate(Matrix& target, bool plus, bool flag) const;

  // Every element = v.
  virtual Matrix& operator=(double v);
  // Copies m's elements, allocating first when this matrix is empty; sizes must match.
  virtual Matrix& operator=(const Matrix& m);
  // Evaluates e into this matrix, allocating first when empty; sizes must match.
  virtual Matrix& operator=(const MatrixExpression& e);
  // Writes v into every element of the region.
  virtual Matrix& substitute(double v);
  // Copies m's elements into the region; sizes must match.
  virtual Matrix& substitute(const Matrix& m);

  // Element (i, j), 1-based. Indices are checked in Debug builds and with
  // OCULOMATA_CHECKED_ACCESS (a bad index aborts with a message), not otherwise.
  virtual double& operator()(int i, int j) const;
  // View of row i over the columns in c (clamped to the matrix).
  virtual MatrixExpression operator()(int i, Range c);
  // View of the rows in r (clamped) in column j.
  virtual MatrixExpression operator()(Range r, int j);
  // View of the rows in r and the columns in c, both clamped to the matrix.
  virtual MatrixExpression operator()(Range r, Range c);

  // Circular shift: element (i, j) moves to ((i + dr) mod rows, (j + dc) mod cols).
  virtual Matrix& slide(int dr, int dc);
  // Becomes the cols x rows matrix with (j, i) = old (i, j).
  virtual Matrix& transpose();
  // n quarter turns, counter-clockwise for positive n.
  virtual Matrix& rot90(int n);
  // New row and column counts over the same elements; rows x cols must stay the same.
  virtual Matrix& reshape(int rows, int cols);
  // Appends m's rows below this matrix's rows; column counts must match.
  virtual Matrix& catRow(Matrix& m);
  // Largest element.
  virtual double max() const;
  // Smallest element.
  virtual double min() const;

  // Allocates rows x cols uninitialised elements if there are none yet.
  Matrix& set_roughly(int rows, int cols);
  // Allocates rows x cols zeros if there are no elements yet.
  Matrix& set(int rows, int cols);
  // If empty: element (i, j) = (lower(r) + (i-1) rstep) + (lower(c) + (j-1) cstep), upper
  // ends excluded when the spans are whole multiples of the steps.
  Matrix& set(Range r, double rstep, Range c, double cstep);
  // Frees the elements; the matrix is then 0 x 0.
  void destroy();

  // Number of rows.
  int getRows() const { return rows_; }
  // Number of columns.
  int getCols() const { return cols_; }
  // The kind of object (INSTANCE for a plain matrix).
  OPERAND getOperand() const { return op_; }
  // Same row and column counts.
  bool check_size_equal(const Matrix& m) const { return rows_ == m.rows_ && cols_ == m.cols_; }
  // This matrix's column count equals m's row count.
  bool check_size_mul(const Matrix& m) const { return cols_ == m.rows_; }

  // Replaces each element e of the region by f(e).
  Matrix& each(double (*f)(double));

  // Accumulating kernels: add to (plus) or subtract from every element of the region.
  // Operands must have this region's size (the product: rows of a, columns of b).
  Matrix& add(double s, bool plus);                                  // t +- s
  Matrix& add(const Matrix& a, bool plus);                           // t +- a
  Matrix& mul(const Matrix& a, double s, bool plus);                 // t +- s * a
  Matrix& div(const Matrix& a, double s, bool plus);                 // t +- a / s
  Matrix& mul(const Matrix& a, const Matrix& b, bool plus);          // t +- a b (product)
  Matrix& mul_mask(const Matrix& a, const Matrix& b, bool plus);     // t +- a .* b
  Matrix& div_mask(const Matrix& a, const Matrix& b, bool plus);     // t +- a ./ b
  Matrix& pow_mask(const Matrix& a, double e, bool plus);            // t +- a .^ e
  Matrix& pow(const Matrix& a, double n, bool plus);                 // t +- a^n (n whole, >= 0)

  // Grid of sums: element (i - r0 + 1, j - c0 + 1) = rowWave(i) + colWave(j) for the whole
  // numbers i in rows and j in cols.
  static Matrix mesh(const Wave& rowWave, Range rows, const Wave& colWave, Range cols);
  // The same with rowWave and colWave the identity: element value = row + column position.
  static Matrix mesh(Range rows, Range cols);
  // The same over the positions 1 .. rowCount and 1 .. colCount.
  static Matrix mesh(const Wave& rowWave, int rowCount, const Wave& colWave, int colCount);

protected:
  // Shape and kind only, no elements: the Matrix part of an expression.
  Matrix(int rows, int cols, OPERAND op);
  // Throws the class's "NO MEMORY ERROR".
  [[noreturn]] void throwNoMemory() const;
  // Throws the class's "Matrix size did not matched".
  [[noreturn]] void throwSizeMismatch() const;

  // Rows, columns and elements.
  int rows_;
  int cols_;
  int size_;
  double* elements_;  // owned when hasInstance_
  // Whether the elements are this matrix's own.
  bool hasInstance_;
  // What kind of operand this is in an expression.
  OPERAND op_;

private:
  // Exchanges storage with another owner (constant time).
  void exchangeStorage(Matrix& m);
};

// Writes each row as elements followed by tabs, then a line end; nothing when m is empty.
std::ostream& operator<<(std::ostream& out, const Matrix& m);

}  // namespace Oculomata

#include "matrix/matrix_expression.h"
