// Times matrix expressions against the same computation in Eigen 3 on the same inputs and
// prints each case as a ratio of times measured in this run (ours / Eigen's). Also checks
// that both give the same values within rounding, and times a 1024 x 768 grating from
// Matrix::mesh and turning it into a grey image.
//
//   matrix_bench [seconds per measurement, default 0.3]
#include <Eigen/Dense>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"
#include "matrix/matrix.h"
#include "wave/wave.h"

using namespace Oculomata;
using Dense = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

namespace {
double budget = 0.3;  // seconds spent on each side of each case
volatile double sink = 0;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the two sides alternately in rounds until the budget is spent; returns the best
// time per call of each (seconds).
std::pair<double, double> timePair(const std::function<void()>& ours, const std::function<void()>& theirs) {
  ours();
  theirs();
  double bestOurs = 1e30, bestTheirs = 1e30;
  const double start = now();
  int rounds = 0;
  while (rounds < 5 || now() - start < 2 * budget) {
    double t0 = now();
    ours();
    double t1 = now();
    theirs();
    double t2 = now();
    bestOurs = std::min(bestOurs, t1 - t0);
    bestTheirs = std::min(bestTheirs, t2 - t1);
    rounds++;
  }
  return {bestOurs, bestTheirs};
}

void fillRandom(Matrix& m, Dense& d, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 1; i <= m.getRows(); i++)
    for (int j = 1; j <= m.getCols(); j++) d(i - 1, j - 1) = m(i, j) = dist(gen);
}

double maxDifference(const Matrix& m, const Dense& d) {
  double worst = 0;
  for (int i = 1; i <= m.getRows(); i++)
    for (int j = 1; j <= m.getCols(); j++) worst = std::max(worst, std::abs(m(i, j) - d(i - 1, j - 1)));
  return worst;
}

Range closed(int lo, int hi) {
  Range r;
  lo <= r <= hi;
  return r;
}

struct Case {
  const char* name;
  std::function<void(Matrix&, const Matrix&, const Matrix&)> ours;
  std::function<void(Dense&, const Dense&, const Dense&)> theirs;
  bool product;
};

void runSize(int n, const std::vector<Case>& cases) {
  Matrix a(n, n), b(n, n), c(n, n);
  Dense ea(n, n), eb(n, n), ec(n, n);
  fillRandom(a, ea, 1);
  fillRandom(b, eb, 2);
  for (const Case& k : cases) {
    if (k.product && n > 1024) continue;
    const auto [ours, theirs] = timePair([&] { k.ours(c, a, b); sink += c(1, 1); },
                                         [&] { k.theirs(ec, ea, eb); sink += ec(0, 0); });
    const double diff = maxDifference(c, ec);
    std::printf("%-26s %5d  %10.3f ms  %10.3f ms  %6.2f   %.1e\n", k.name, n, ours * 1e3, theirs * 1e3,
                ours / theirs, diff);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) budget = std::atof(argv[1]);
  const std::vector<Case> cases = {
      {"c = a + b - a", [](Matrix& c, const Matrix& a, const Matrix& b) { c = a + b - a; },
       [](Dense& c, const Dense& a, const Dense& b) { c = a + b - a; }, false},
      {"c = a * 2.0 - 1.0", [](Matrix& c, const Matrix& a, const Matrix&) { c = a * 2.0 - 1.0; },
       [](Dense& c, const Dense& a, const Dense&) { c = (a * 2.0).array() - 1.0; }, false},
      {"c = ~a * b", [](Matrix& c, const Matrix& a, const Matrix& b) { c = ~a * b; },
       [](Dense& c, const Dense& a, const Dense& b) { c = a.cwiseProduct(b); }, false},
      {"c = (a + b) * 2.0", [](Matrix& c, const Matrix& a, const Matrix& b) { c = (a + b) * 2.0; },
       [](Dense& c, const Dense& a, const Dense& b) { c = (a + b) * 2.0; }, false},
      {"c(r, c) = a(r2, c2)",
       [](Matrix& c, const Matrix& a, const Matrix&) {
         const int n = c.getRows();
         Matrix& source = const_cast<Matrix&>(a);
         c(closed(n / 4 + 1, n / 4 + n / 2), closed(n / 4 + 1, n / 4 + n / 2)) =
             source(closed(1, n / 2), closed(n / 2 + 1, n));
       },
       [](Dense& c, const Dense& a, const Dense&) {
         const int n = static_cast<int>(c.rows());
         c.block(n / 4, n / 4, n / 2, n / 2) = a.block(0, n / 2, n / 2, n / 2);
       },
       false},
      {"c = a * b", [](Matrix& c, const Matrix& a, const Matrix& b) { c = a * b; },
       [](Dense& c, const Dense& a, const Dense& b) { c.noalias() = a * b; }, true},
  };
  std::printf("%-26s %5s  %13s  %13s  %6s   %s\n", "case", "n", "Oculomata", "Eigen", "ratio", "max |diff|");
  for (int n : {512, 1024}) runSize(n, cases);

  // A 1024 x 768 grating: 768 rows of a sine across 1024 columns.
  const Waveform::ZERO flat;
  const Waveform::SIN grating(64, 0.5, Angle(0.0));
  double best = 1e30;
  const double start = now();
  while (now() - start < budget) {
    const double t0 = now();
    const Matrix m = Matrix::mesh(flat, 768, grating, 1024);
    best = std::min(best, now() - t0);
    sink += m(1, 1);
  }
  std::printf("Matrix::mesh 1024 x 768 grating: %.3f ms\n", best * 1e3);

  const Matrix m = Matrix::mesh(flat, 768, grating, 1024);
  Matrix grey;
  grey = m + 0.5;  // 0 .. 1
  Image picture;
  picture.from(grey);  // allocates once; later calls write in place
  best = 1e30;
  const double begin = now();
  while (now() - begin < budget) {
    const double t0 = now();
    picture.from(grey);
    best = std::min(best, now() - t0);
  }
  std::printf("Image::from of that grating (grey): %.3f ms\n", best * 1e3);
  return 0;
}
