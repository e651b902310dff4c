// Row-by-row evaluation of element-by-element expression trees.
#include "matrix/row_plan.h"

#include <cmath>
#include <utility>

#include "matrix/matrix_expression.h"
#include "wave/wave.h"

namespace Oculomata {

namespace {
// Evaluates an element-by-element expression one row at a time. The constructor flattens the tree
// into programs, each an ordered list of terms, and runRow then carries out program 0 for the row
// asked for. An operand that is itself an expression gets a program with its own one-row buffer,
// which prepare must fill before rowOf hands it out. Those buffers are reused from row to row, so
// one plan cannot serve two threads at once, and matrix operands are held by pointer, so they must
// outlive it.
constexpr int kRun = 4;  // simple terms applied per loop

// out = ((init + f0 x0) + f1 x1) + ... with init 0 or out.
template <int K, bool Assign>
void linearTerms(double* __restrict out, int n, const double* const* xs, const double* fs) {
  // Slots past K fall back to entry 0, since the caller fills only K entries; the if constexpr
  // tests keep them out of the sum. Because of __restrict, out must not overlap a row being read.
  const double* __restrict x0 = xs[0];
  const double* __restrict x1 = xs[K > 1 ? 1 : 0];
  const double* __restrict x2 = xs[K > 2 ? 2 : 0];
  const double* __restrict x3 = xs[K > 3 ? 3 : 0];
  const double f0 = fs[0], f1 = fs[K > 1 ? 1 : 0], f2 = fs[K > 2 ? 2 : 0], f3 = fs[K > 3 ? 3 : 0];
  for (int j = 0; j < n; j++) {
    // Starting at 0.0 turns a first product of -0.0 into +0.0, as adding it to a zero-filled
    // target would.
    double v = Assign ? 0.0 : out[j];
    v = v + f0 * x0[j];
    if constexpr (K > 1) v = v + f1 * x1[j];
    if constexpr (K > 2) v = v + f2 * x2[j];
    if constexpr (K > 3) v = v + f3 * x3[j];
    out[j] = v;
  }
}

// out = init + F ((0 + f0 x0) + f1 x1 + ...): a scaled sum, as if the sum had been
// computed into a zero-filled temporary first.
template <int K, bool Assign>
void nestedTerms(double* __restrict out, int n, const double* const* xs, const double* fs, double F) {
  const double* __restrict x0 = xs[0];
  const double* __restrict x1 = xs[K > 1 ? 1 : 0];
  const double* __restrict x2 = xs[K > 2 ? 2 : 0];
  const double* __restrict x3 = xs[K > 3 ? 3 : 0];
  const double f0 = fs[0], f1 = fs[K > 1 ? 1 : 0], f2 = fs[K > 2 ? 2 : 0], f3 = fs[K > 3 ? 3 : 0];
  for (int j = 0; j < n; j++) {
    double v = 0.0 + f0 * x0[j];
    if constexpr (K > 1) v = v + f1 * x1[j];
    if constexpr (K > 2) v = v + f2 * x2[j];
    if constexpr (K > 3) v = v + f3 * x3[j];
    // F multiplies the finished sum, since spreading it over the terms could round differently.
    // With out 10, terms 1 and 2 and F = -3, v is 3 and out becomes 1.
    out[j] = (Assign ? 0.0 : out[j]) + F * v;
  }
}

template <bool Assign>
void linearRun(int k, double* out, int n, const double* const* xs, const double* fs) {
  // Turns the run length into a template argument, so the loop has no test per term. k must be 1
  // to 4: 0 would land in default and read four entries.
  switch (k) {
    case 1: linearTerms<1, Assign>(out, n, xs, fs); break;
    case 2: linearTerms<2, Assign>(out, n, xs, fs); break;
    case 3: linearTerms<3, Assign>(out, n, xs, fs); break;
    default: linearTerms<4, Assign>(out, n, xs, fs); break;
  }
}

template <bool Assign>
void nestedRun(int k, double* out, int n, const double* const* xs, const double* fs, double F) {
  switch (k) {
    case 1: nestedTerms<1, Assign>(out, n, xs, fs, F); break;
    case 2: nestedTerms<2, Assign>(out, n, xs, fs, F); break;
    case 3: nestedTerms<3, Assign>(out, n, xs, fs, F); break;
    default: nestedTerms<4, Assign>(out, n, xs, fs, F); break;
  }
}

// out = init +- g(j).
template <bool Assign, class G>
void apply(double* __restrict out, int n, bool plus, G g) {
  if (plus)
    for (int j = 0; j < n; j++) out[j] = (Assign ? 0.0 : out[j]) + g(j);
  else
    for (int j = 0; j < n; j++) out[j] = (Assign ? 0.0 : out[j]) - g(j);
}

template <bool Assign>
void applyTerm(const RowPlan::Term& t, double* out, int n, const double* x, const double* y, double rowValue) {
  switch (t.kind) {
    case RowPlan::DIVIDED: {
      // Each element is divided by s, as multiplying by 1 / s could round differently.
      const double s = t.f;
      apply<Assign>(out, n, t.plus, [=](int j) { return x[j] / s; });
      break;
    }
    case RowPlan::PRODUCT: apply<Assign>(out, n, t.plus, [=](int j) { return x[j] * y[j]; }); break;
    case RowPlan::QUOTIENT: apply<Assign>(out, n, t.plus, [=](int j) { return x[j] / y[j]; }); break;
    case RowPlan::POWER: {
      const double e = t.f;
      apply<Assign>(out, n, t.plus, [=](int j) { return std::pow(x[j], e); });
      break;
    }
    case RowPlan::WAVE: {
      const double* c = t.colValues.data();
      apply<Assign>(out, n, t.plus, [=](int j) { return rowValue + c[j]; });
      break;
    }
    default: break;
  }
}
}  // namespace

RowPlan::RowPlan(const MatrixExpression& e, bool plus)
    : cols_(e.getCols()), ones_(static_cast<size_t>(e.getCols()), 1.0) {
  // Must come before compileRows, so that the whole expression is program 0, where runRow starts.
  newProgram();
  e.compileRows(*this, 0, plus);
}

int RowPlan::newProgram() {
  // Growing the vector may move the other programs, so callers keep indexes across this call, not
  // references.
  programs_.emplace_back();
  return static_cast<int>(programs_.size()) - 1;
}

RowPlan::Source RowPlan::source(const Matrix* x) {
  Source s;
  if (x->has_instance()) {
    double* base;
    double* first;
    int stride;
    x->get_element_ptr(base, first, stride);
    s.first = first;
    s.stride = stride;
    return s;
  }
  // The operand is compiled as added; its sign or factor belongs to the term that uses it.
  const int p = newProgram();
  programs_[static_cast<size_t>(p)].buffer.assign(static_cast<size_t>(cols_), 0.0);
  static_cast<const MatrixExpression*>(x)->compileRows(*this, p, true);
  s.program = p;
  return s;
}

void RowPlan::emit(const Matrix* x, int p, bool plus) {
  if (!x->has_instance()) {
    static_cast<const MatrixExpression*>(x)->compileRows(*this, p, plus);
    return;
  }
  Term t;
  t.kind = LINEAR;
  t.f = plus ? 1.0 : -1.0;  // t - x is exactly t + (-1) x
  t.x = source(x);
  append(p, std::move(t));
}

void RowPlan::emitScalar(double s, int p, bool plus) {
  Term t;
  t.kind = LINEAR;
  t.f = plus ? s : -s;  // t +- s is exactly t + (+-s) 1
  t.x.first = ones_.data();
  // Stride 0 makes rowOf return the same row of ones for every i.
  t.x.stride = 0;
  append(p, std::move(t));
}

void RowPlan::emitScaled(const Matrix* x, double s, int p, bool plus) {
  Term t;
  t.f = plus ? s : -s;  // t - s x is exactly t + (-s) x
  t.x = source(x);
  t.kind = LINEAR;
  if (t.x.program >= 0) {
    // A short sum of matrix regions and numbers is summed in registers, not in a buffer.
    const Program& inner = programs_[static_cast<size_t>(t.x.program)];
    // An empty program is refused because nestedRun needs at least one term, and operands with
    // programs of their own because the NESTED branch never calls prepare.
    bool simple = !inner.terms.empty() && inner.terms.size() <= static_cast<size_t>(kRun);
    for (const Term& it : inner.terms) simple = simple && it.kind == LINEAR && it.x.program < 0;
    if (simple) {
      t.kind = NESTED;
      t.inner = t.x.program;
    }
  }
  append(p, std::move(t));
}

const double* RowPlan::rowOf(const Source& s, int i) {
  if (s.program >= 0) return programs_[static_cast<size_t>(s.program)].buffer.data();
  return s.first + static_cast<long>(i - 1) * s.stride;
}

void RowPlan::prepare(const Source& s, int i) {
  // Assigning replaces what the previous row left in the buffer; deeper operands are reached by
  // recursion through runProgram.
  if (s.program >= 0) runProgram(s.program, programs_[static_cast<size_t>(s.program)].buffer.data(), i, true);
}

void RowPlan::runRow(double* out, int i, bool assign) { runProgram(0, out, i, assign); }

void RowPlan::runProgram(int p, double* out, int i, bool assign) {
  const std::vector<Term>& terms = programs_[static_cast<size_t>(p)].terms;
  const int n = cols_;
  // True until the first terms are written to out; later ones accumulate.
  bool fresh = assign;
  size_t t = 0;
  if (terms.empty() && fresh) {
    for (int j = 0; j < n; j++) out[j] = 0.0;
    return;
  }
  while (t < terms.size()) {
    const Term& term = terms[t];
    if (term.kind == LINEAR) {
      const double* xs[kRun];
      double fs[kRun];
      int k = 0;
      // Six linear terms go as a run of four, then one of two. Each expression operand has its own
      // buffer, so preparing a later one leaves the earlier pointers in xs valid.
      for (; t < terms.size() && terms[t].kind == LINEAR && k < kRun; t++, k++) {
        prepare(terms[t].x, i);
        xs[k] = rowOf(terms[t].x, i);
        fs[k] = terms[t].f;
      }
      if (fresh) linearRun<true>(k, out, n, xs, fs);
      else linearRun<false>(k, out, n, xs, fs);
    } else if (term.kind == NESTED) {
      const std::vector<Term>& inner = programs_[static_cast<size_t>(term.inner)].terms;
      const double* xs[kRun];
      double fs[kRun];
      const int k = static_cast<int>(inner.size());
      for (int m = 0; m < k; m++) {
        xs[m] = rowOf(inner[static_cast<size_t>(m)].x, i);
        fs[m] = inner[static_cast<size_t>(m)].f;
      }
      if (fresh) nestedRun<true>(k, out, n, xs, fs, term.f);
      else nestedRun<false>(k, out, n, xs, fs, term.f);
      t++;
    } else {
      double rowValue = 0;
      const double* x = nullptr;
      const double* y = nullptr;
      if (term.kind == WAVE) {
        // The row wave is evaluated once per row; the column values are already stored in the
        // term.
        rowValue = (*term.rowWave)(i);
      } else {
        prepare(term.x, i);
        x = rowOf(term.x, i);
        if (term.kind == PRODUCT || term.kind == QUOTIENT) {
          prepare(term.y, i);
          y = rowOf(term.y, i);
        }
      }
      if (fresh) applyTerm<true>(term, out, n, x, y, rowValue);
      else applyTerm<false>(term, out, n, x, y, rowValue);
      t++;
    }
    fresh = false;
  }
}

}  // namespace Oculomata
