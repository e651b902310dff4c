#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Row-by-row evaluation of element-by-element expression trees (internal to the matrix code).
//
// The tree is flattened once into an ordered list of terms per target row,
//   out = ((init +- term1) +- term2) +- ...
// in the same order, with the same roundings, as accumulating the tree into a zero-filled
// target. Runs of simple terms (an operand row or a number, times a factor) are applied
// four at a time in one loop, so each target row is loaded and stored once per run instead
// of once per operand. Operands that are themselves expressions are computed into a
// one-row buffer first.
#include <vector>

#include "matrix/matrix.h"

namespace Oculomata {

class Wave;

class RowPlan {
public:
  // Flattens e (which must be row-wise evaluable) to be added (plus) or subtracted.
  RowPlan(const MatrixExpression& e, bool plus);
  // Evaluates row i (1-based) into out; assign: out holds nothing yet (as if zero-filled).
  void runRow(double* out, int i, bool assign);

  // Builds terms from an expression node; used by MatrixExpression::compileRows.
  struct Source {
    const double* first = nullptr;  // a matrix region: row i at first + (i - 1) * stride
    long stride = 0;                // its row stride
    int program = -1;               // or the buffer of this program
  };
  // What a term computes from its sources.
  enum Kind { LINEAR, NESTED, DIVIDED, PRODUCT, QUOTIENT, POWER, WAVE };
  // One term of a program.
  struct Term {
    // What it computes.
    Kind kind = LINEAR;
    double f = 1.0;  // factor (LINEAR, NESTED), divisor (DIVIDED), exponent (POWER)
    // Added (true) or subtracted.
    bool plus = true;
    // Its operands.
    Source x, y;
    int inner = -1;                  // NESTED: the program whose terms are summed
    std::vector<double> colValues;   // WAVE: the column wave at each column
    const Wave* rowWave = nullptr;  // WAVE: the row wave
  };
  // The terms summed into one row, and the row they are summed into.
  struct Program {
    std::vector<Term> terms;     // summed in order
    std::vector<double> buffer;  // the row they are summed into
  };

  // Adds a new empty program and returns its index.
  int newProgram();
  // Appends a term to program p.
  void append(int p, Term term) { programs_[static_cast<size_t>(p)].terms.push_back(std::move(term)); }
  // A source for x: its region when it has elements, else a program computing it.
  Source source(const Matrix* x);
  // Appends x, added or subtracted, to program p.
  void emit(const Matrix* x, int p, bool plus);
  // Appends the number s, added or subtracted, to program p.
  void emitScalar(double s, int p, bool plus);
  // Appends s times x (added or subtracted) to program p, summing x in registers when it
  // is a short sum of matrices.
  void emitScaled(const Matrix* x, double s, int p, bool plus);
  // Number of columns.
  int cols() const { return cols_; }

private:
  void runProgram(int p, double* out, int i, bool assign);
  void prepare(const Source& s, int i);
  const double* rowOf(const Source& s, int i);

  int cols_;
  std::vector<Program> programs_;  // 0 is the whole expression
  std::vector<double> ones_;       // a row of 1.0 for number terms
};

}  // namespace Oculomata
