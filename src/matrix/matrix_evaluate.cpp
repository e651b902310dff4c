// Evaluating expressions into a matrix or a view.
//
// Trees made only of element-by-element kinds over matrices with elements are evaluated one
// target row at a time: every operand row is added into the target row while it is still in
// cache, and non-trivial operands of products, quotients and powers use a one-row scratch
// buffer. Other trees follow the kind table: sums and differences accumulate into the target
// directly, and operands of products and powers that are not plain matrices are evaluated
// into a temporary first.
#include <memory>
#include <utility>
#include <typeinfo>
#include <vector>

#include "core/exception.h"
#include "matrix/matrix.h"
#include "matrix/row_plan.h"
#include "wave/wave.h"

namespace Oculomata {

namespace {
const MatrixExpression* asExpression(const Matrix* m) { return dynamic_cast<const MatrixExpression*>(m); }

// An operand ready for a kernel: the matrix itself when it has elements, else a temporary
// holding its value.
struct Prepared {
  std::unique_ptr<Matrix> temp;
  const Matrix* matrix;
};

Prepared prepare(const Matrix* x, bool flag) {
  if (x->has_instance()) return Prepared{nullptr, x};
  auto temp = std::make_unique<Matrix>(x->getRows(), x->getCols());
  x->track_and_calculate(*temp, true, flag);
  const Matrix* m = temp.get();
  return Prepared{std::move(temp), m};
}

void accumulate(const Matrix* x, Matrix& target, bool plus, bool flag) {
  if (x->has_instance()) target.add(*x, plus);
  else x->track_and_calculate(target, plus, flag);
}
}  // namespace

bool MatrixExpression::rowwise() const {
  auto operandOk = [](const Matrix* x) {
    if (!x) return false;
    if (x->has_instance()) return true;
    const MatrixExpression* e = asExpression(x);
    return e && e->rowwise();
  };
  switch (op_) {
    case PLUS: case MINUS: case DIV: case MUL_MASK:
      return operandOk(lhs_) && operandOk(rhs_);
    case PLUS_SCALAR: case MINUS_SCALAR: case MUL_SCALAR: case DIV_SCALAR: case POW_MASK:
      return operandOk(lhs_);
    case WAVE:
      return true;
    case MASK:
      // ~ of an expression: the whole value of the expression.
      return coversWholeSource() && !lhs_->has_instance() && operandOk(lhs_);
    default:
      return false;  // products, powers, views of matrices without elements
  }
}

void MatrixExpression::compileRows(RowPlan& plan, int p, bool plus) const {
  RowPlan::Term term;
  term.plus = plus;
  switch (op_) {
    case PLUS: plan.emit(lhs_, p, plus); plan.emit(rhs_, p, plus); return;
    case MINUS: plan.emit(lhs_, p, plus); plan.emit(rhs_, p, !plus); return;
    case PLUS_SCALAR: plan.emit(lhs_, p, plus); plan.emitScalar(scalar_, p, plus); return;
    case MINUS_SCALAR: plan.emit(lhs_, p, plus); plan.emitScalar(scalar_, p, !plus); return;
    case MUL_SCALAR: plan.emitScaled(lhs_, scalar_, p, plus); return;
    case MASK: plan.emit(lhs_, p, plus); return;  // ~ of an expression: its whole value
    case DIV_SCALAR:
      term.kind = RowPlan::DIVIDED;
      term.f = scalar_;
      term.x = plan.source(lhs_);
      break;
    case POW_MASK:
      term.kind = RowPlan::POWER;
      term.f = scalar_;
      term.x = plan.source(lhs_);
      break;
    case MUL_MASK:
    case DIV:
      term.kind = op_ == DIV ? RowPlan::QUOTIENT : RowPlan::PRODUCT;
      term.x = plan.source(lhs_);
      term.y = plan.source(rhs_);
      break;
    case WAVE:
      term.kind = RowPlan::WAVE;
      term.rowWave = rowWave_;
      term.colValues.resize(static_cast<size_t>(cols_));
      for (int j = 0; j < cols_; j++) term.colValues[static_cast<size_t>(j)] = (*colWave_)(j + 1);
      break;
    default: return;
  }
  plan.append(p, std::move(term));
}

void MatrixExpression::evaluateRows(Matrix& target, bool plus, bool assign) const {
  const elem_ptr t(target);
  RowPlan plan(*this, plus);
  for (int i = 1; i <= rows_; i++) plan.runRow(t.row(i), i, assign);
}

void MatrixExpression::track_and_calculate(Matrix& target, bool plus, bool flag) const {
  if (rowwise()) {
    evaluateRows(target, plus, false);
    return;
  }
  switch (op_) {
    case PLUS:
      accumulate(lhs_, target, plus, flag);
      accumulate(rhs_, target, plus, flag);
      break;
    case MINUS:
      accumulate(lhs_, target, plus, flag);
      accumulate(rhs_, target, !plus, flag);
      break;
    case PLUS_SCALAR:
      accumulate(lhs_, target, plus, flag);
      target.add(scalar_, plus);
      break;
    case MINUS_SCALAR:
      accumulate(lhs_, target, plus, flag);
      target.add(scalar_, !plus);
      break;
    case MUL: {
      const Prepared a = prepare(lhs_, flag), b = prepare(rhs_, flag);
      target.mul(*a.matrix, *b.matrix, plus);
      break;
    }
    case MUL_SCALAR: target.mul(*prepare(lhs_, flag).matrix, scalar_, plus); break;
    case DIV_SCALAR: target.div(*prepare(lhs_, flag).matrix, scalar_, plus); break;
    case MUL_MASK: {
      const Prepared a = prepare(lhs_, flag), b = prepare(rhs_, flag);
      target.mul_mask(*a.matrix, *b.matrix, plus);
      break;
    }
    case DIV: {
      const Prepared a = prepare(lhs_, flag), b = prepare(rhs_, flag);
      target.div_mask(*a.matrix, *b.matrix, plus);
      break;
    }
    case POW: target.pow(*prepare(lhs_, flag).matrix, scalar_, plus); break;
    case POW_MASK: target.pow_mask(*prepare(lhs_, flag).matrix, scalar_, plus); break;
    case MASK:
      // ~ of an expression stands for the expression's whole value.
      if (coversWholeSource() && lhs_ && asExpression(lhs_) && !lhs_->has_instance()) {
        accumulate(lhs_, target, plus, flag);
        break;
      }
      [[fallthrough]];
    case RANGE:
      // Reached only when the view's source has no elements.
      throw Exception(typeid(*this), "NO MEMORY ERROR", "Memory not allocated");
    default: break;
  }
}

void MatrixExpression::evaluateFresh(Matrix& target) const {
  if (rowwise()) {
    evaluateRows(target, true, true);
    return;
  }
  target.substitute(0.0);
  track_and_calculate(target, true, true);
}

bool MatrixExpression::hasWave() const {
  if (op_ == WAVE) return true;
  for (const Matrix* x : {lhs_, rhs_}) {
    const MatrixExpression* e = x && !x->has_instance() ? asExpression(x) : nullptr;
    if (e && e->hasWave()) return true;
  }
  return false;
}

bool MatrixExpression::cannotFailWhileWriting() const {
  // The row plan is built, with all its buffers, before the first row is written.
  if (rowwise()) return !hasWave();
  // Operands accumulated into the target: matrices, or trees of kernels over matrices
  // (a row-wise subtree would build its plan after the target was zero-filled).
  auto settled = [](const Matrix* x) {
    if (x->has_instance()) return true;
    const MatrixExpression* e = asExpression(x);
    return e && !e->rowwise() && e->cannotFailWhileWriting();
  };
  switch (op_) {
    case PLUS: case MINUS: return settled(lhs_) && settled(rhs_);
    case PLUS_SCALAR: case MINUS_SCALAR: return settled(lhs_);
    // One kernel over matrices: no temporary, nothing that can fail.
    case MUL: case MUL_MASK: case DIV: return lhs_->has_instance() && rhs_->has_instance();
    case MUL_SCALAR: case DIV_SCALAR: case POW_MASK: return lhs_->has_instance();
    // Powers check their exponent and allocate; views without elements fail.
    default: return false;
  }
}

void MatrixExpression::evaluate(Matrix& target) const {
  if (MatrixExpression* view = dynamic_cast<MatrixExpression*>(&target)) {
    evaluate(*view);
    return;
  }
  if (!target.check_size_equal(*this))
    throw Exception(typeid(target), "EXPRESSION ERROR", "Matrix size did not matched");
  const Matrix* root = target.instance_ptr();
  if (!root) throw Exception(typeid(target), "NO MEMORY ERROR", "Memory not allocated");
  int under = 0, over = 0;
  if (track_self(root, under, over, false)) {
    // The target is also an operand: compute aside, then take over the result's storage.
    Matrix temp(rows_, cols_);
    evaluateFresh(temp);
    target.swap(temp);
    return;
  }
  if (!cannotFailWhileWriting()) {
    // The evaluation could fail half way: compute aside and copy the result in, so that
    // a failure leaves the target as it was (and its elements stay where they are).
    Matrix temp(rows_, cols_);
    evaluateFresh(temp);
    target.substitute(temp);
    return;
  }
  evaluateFresh(target);
}

void MatrixExpression::evaluate(MatrixExpression& view) const {
  if (!view.check_size_equal(*this))
    throw Exception(typeid(view), "EXPRESSION ERROR", "Matrix size did not matched");
  const Matrix* root = view.instance_ptr();
  if (!root) throw Exception(typeid(view), "NO MEMORY ERROR", "Memory not allocated");
  int under = 0, over = 0;
  if (track_self(root, under, over, false)) {
    // The source is also an operand: compute aside, then copy into the region only.
    Matrix temp(rows_, cols_);
    evaluateFresh(temp);
    view.substitute(temp);
    return;
  }
  if (!cannotFailWhileWriting()) {
    // The evaluation could fail half way: compute into a view of a temporary (so errors
    // name the same class), then copy into the region, which stays as it was on failure.
    Matrix temp(rows_, cols_);
    Range rows, cols;
    1 <= rows <= rows_;
    1 <= cols <= cols_;
    MatrixExpression whole = temp(rows, cols);
    evaluateFresh(whole);
    view.substitute(temp);
    return;
  }
  evaluateFresh(view);
}

}  // namespace Oculomata
