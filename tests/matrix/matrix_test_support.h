#pragma once
// Helpers for the matrix tests: random matrices, plain-loop references, error checks.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/exception.h"
#include "matrix/matrix.h"

namespace MatrixTest {

using Oculomata::Exception;
using Oculomata::Matrix;

// rows x cols values in [-10, 10), the same for the same seed.
inline Matrix randomMatrix(int rows, int cols, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-10.0, 10.0);
  Matrix m(rows, cols);
  for (int i = 1; i <= rows; i++)
    for (int j = 1; j <= cols; j++) m(i, j) = dist(gen);
  return m;
}

// Builds a matrix from rows of values.
inline Matrix fromRows(const std::vector<std::vector<double>>& rows) {
  Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); i++)
    for (size_t j = 0; j < rows[i].size(); j++) m(static_cast<int>(i + 1), static_cast<int>(j + 1)) = rows[i][j];
  return m;
}

// A matrix whose element (i, j) is f(i, j).
inline Matrix generate(int rows, int cols, const std::function<double(int, int)>& f) {
  Matrix m(rows, cols);
  for (int i = 1; i <= rows; i++)
    for (int j = 1; j <= cols; j++) m(i, j) = f(i, j);
  return m;
}

// Element by element within tolerance (0: exactly).
inline ::testing::AssertionResult sameMatrix(const Matrix& actual, const Matrix& expected, double tolerance = 0) {
  if (actual.getRows() != expected.getRows() || actual.getCols() != expected.getCols())
    return ::testing::AssertionFailure() << "size " << actual.getRows() << "x" << actual.getCols()
                                         << " instead of " << expected.getRows() << "x" << expected.getCols();
  for (int i = 1; i <= actual.getRows(); i++)
    for (int j = 1; j <= actual.getCols(); j++) {
      const double a = actual(i, j), e = expected(i, j);
      if (!(a == e || std::abs(a - e) <= tolerance))
        return ::testing::AssertionFailure() << "element (" << i << ", " << j << ") is " << a << ", expected " << e;
    }
  return ::testing::AssertionSuccess();
}

// Runs f and checks that it throws an Exception with this class, title and message.
inline ::testing::AssertionResult throwsError(const std::function<void()>& f, const std::type_info& type,
                                              const std::string& title, const std::string& message) {
  try {
    f();
  } catch (const Exception& e) {
    if (e.type() != type || e.title() != title || e.message() != message)
      return ::testing::AssertionFailure() << "threw " << e.to_s();
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "nothing thrown";
}

}  // namespace MatrixTest
