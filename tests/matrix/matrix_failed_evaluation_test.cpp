// An expression that fails while it is evaluated leaves its target exactly as it was,
// and throws the same error as before (class, title and text).
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "matrix/matrix.h"
#include "matrix_test_support.h"
#include "wave/wave.h"

using namespace Oculomata;
using namespace MatrixTest;

namespace {
// A wave whose code fails from its second row on (a user's own wave may do that).
class FailingWave : public Wave {
public:
  double operator()(double x) const override {
    if (x >= 2) throw Exception(typeid(Wave), "WAVE ERROR", "no value here");
    return 10 * x;
  }
};

Range rowsTwoToFour() {
  Range r;
  2 <= r <= 4;
  return r;
}

// Operands of 3 x 3; `gone` (now 0 x 0) and the view `stale` lost their elements after being built.
struct Operands {
  Matrix a = randomMatrix(3, 3, 41);
  Matrix b = randomMatrix(3, 3, 42);
  Matrix gone = randomMatrix(3, 3, 43);
  Matrix source = randomMatrix(4, 4, 44);
  MatrixExpression stale = source(rowsTwoToFour(), rowsTwoToFour());
  FailingWave failing;
  Waveform::ONE one;
  Operands() {
    source.destroy();
    gone.destroy();
  }
};

struct Case {
  const char* name;
  std::function<void(Operands&, Matrix&)> assign;
  // The error's class when the target is a plain matrix and when it is a view.
  const std::type_info& plainClass;
  const std::type_info& viewClass;
  const char* title;
  const char* message;
};

const char* const kPower = "Matrix must powered by int.";
const char* const kMemory = "Memory not allocated";

const Case kCases[] = {
    {"a ^ 2.5", [](Operands& o, Matrix& t) { t = o.a ^ 2.5; },
     typeid(Matrix), typeid(MatrixExpression), "EXPRESSION ERROR", kPower},
    {"b + (a ^ -1): b is added first", [](Operands& o, Matrix& t) { t = o.b + (o.a ^ -1); },
     typeid(Matrix), typeid(MatrixExpression), "EXPRESSION ERROR", kPower},
    {"a * b - (a ^ 0.5)", [](Operands& o, Matrix& t) { t = o.a * o.b - (o.a ^ 0.5); },
     typeid(Matrix), typeid(MatrixExpression), "EXPRESSION ERROR", kPower},
    {"(a ^ 2.5) * b: in a temporary", [](Operands& o, Matrix& t) { t = (o.a ^ 2.5) * o.b; },
     typeid(Matrix), typeid(Matrix), "EXPRESSION ERROR", kPower},
    {"b - stale view", [](Operands& o, Matrix& t) { t = o.b - o.stale; },
     typeid(MatrixExpression), typeid(MatrixExpression), "NO MEMORY ERROR", kMemory},
    {"a * b + destroyed matrix: 0 x 0, so the sizes differ", [](Operands& o, Matrix& t) { t = o.a * o.b + o.gone; },
     typeid(Exception), typeid(Exception), "", ""},
    {"failing wave", [](Operands& o, Matrix& t) { t = MatrixExpression(3, 3, o.failing, o.one, Matrix::WAVE); },
     typeid(Wave), typeid(Wave), "WAVE ERROR", "no value here"},
    {"a + failing wave", [](Operands& o, Matrix& t) { t = o.a + MatrixExpression(3, 3, o.failing, o.one, Matrix::WAVE); },
     typeid(Wave), typeid(Wave), "WAVE ERROR", "no value here"},
};
}  // namespace

TEST(MatrixFailedEvaluation, LeavesAPlainTargetAsItWas) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Operands o;
    Matrix target = randomMatrix(3, 3, 7);
    const Matrix before(target);
    const double* storage = &target(1, 1);
    EXPECT_TRUE(throwsError([&] { k.assign(o, target); }, k.plainClass, k.title, k.message));
    EXPECT_TRUE(sameMatrix(target, before));
    EXPECT_EQ(&target(1, 1), storage);
  }
}

TEST(MatrixFailedEvaluation, LeavesAnEmptyTargetEmpty) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Operands o;
    Matrix target;
    EXPECT_TRUE(throwsError([&] { k.assign(o, target); }, k.plainClass, k.title, k.message));
    EXPECT_FALSE(target.has_instance());
    EXPECT_EQ(target.getRows(), 0);
    EXPECT_EQ(target.getCols(), 0);
  }
}

TEST(MatrixFailedEvaluation, LeavesAViewAndItsMatrixAsTheyWere) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Operands o;
    Matrix big = randomMatrix(5, 5, 8);
    const Matrix before(big);
    MatrixExpression view = big(rowsTwoToFour(), rowsTwoToFour());
    EXPECT_TRUE(throwsError([&] { k.assign(o, view); }, k.viewClass, k.title, k.message));
    EXPECT_TRUE(sameMatrix(big, before));
  }
}

// The same expressions without the failing part still reach the target.
TEST(MatrixFailedEvaluation, WorkingNeighboursStillAssign) {
  Operands o;
  Matrix t = randomMatrix(3, 3, 9);
  t = o.b + (o.a ^ 2);
  Matrix expected;
  expected = o.a * o.a;
  expected = expected + o.b;
  EXPECT_TRUE(sameMatrix(t, expected, 1e-12));
  t = MatrixExpression(3, 3, o.one, o.one, Matrix::WAVE);
  EXPECT_TRUE(sameMatrix(t, generate(3, 3, [](int, int) { return 2.0; })));
}
