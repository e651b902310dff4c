// Round-dot coverage: spans from a square root settled on the rule itself, and masks from
// the rule evaluated pixel by pixel.
#include "canvas/dot_coverage.h"

#include <algorithm>
#include <cmath>

namespace Oculomata {

bool roundDotRows(double y, double r, int height, int& top, int& bottom) {
  const double t = std::max(std::ceil(y - r) - 1, 0.0), b = std::min(std::floor(y + r) + 1, height - 1.0);
  if (!(t <= b)) return false;
  top = static_cast<int>(t);
  bottom = static_cast<int>(b);
  return true;
}

bool roundDotSpan(double x, double y, double r2, int j, int width, int& lo, int& hi) {
  const double dy2 = (j - y) * (j - y);
  if (!(dy2 <= r2)) return false;
  auto inside = [&](double i) { return (i - x) * (i - x) + dy2 <= r2; };
  const double half = std::sqrt(r2 - dy2);
  double a = std::max(std::ceil(x - half), 0.0), b = std::min(std::floor(x + half), width - 1.0);
  // The square root rounds: settle the span's ends on the rule itself.
  while (a - 1 >= 0 && inside(a - 1)) --a;
  while (a <= b && !inside(a)) ++a;
  while (b + 1 <= width - 1.0 && inside(b + 1)) ++b;
  while (b >= a && !inside(b)) --b;
  if (!(a <= b)) return false;
  lo = static_cast<int>(a);
  hi = static_cast<int>(b);
  return true;
}

namespace {
// floor(v) for v well within the range of int.
int floorToInt(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i);
}
}  // namespace

// The rule is evaluated at every pixel within the dot's reach: a few dozen additions and
// comparisons, no square root.
bool roundDotMask(double x, double y, double r, int width, int height, DotMask& m) {
  const int kMax = DotMask::kMaxSize, kReach = kMax + 1;
  m.size = 0;
  m.bits[0] = m.bits[1] = 0;
  // Dots wholly off the canvas end here, so the rest counts in ints.
  if (!(x + r + 1 >= 0 && x - r - 1 <= width && y + r + 1 >= 0 && y - r - 1 <= height)) return true;
  if (!(r < kMax)) return false;
  // A pixel beyond the reach by more than kSlack is outside by far more than any rounding
  // of the rule's terms; one within it is evaluated.
  const double kSlack = 1e-9;
  const int firstColumn = std::max(-floorToInt(r + kSlack - x), 0), lastColumn = std::min(floorToInt(x + r + kSlack), width - 1);
  const int firstRow = std::max(-floorToInt(r + kSlack - y), 0), lastRow = std::min(floorToInt(y + r + kSlack), height - 1);
  if (firstColumn > lastColumn || firstRow > lastRow) return true;
  const int columns = lastColumn - firstColumn + 1, rows = lastRow - firstRow + 1;
  if (columns > kReach || rows > kReach) return false;
  const double r2 = r * r;
  double dx2[kReach];
  for (int c = 0; c < columns; ++c) dx2[c] = (firstColumn + c - x) * (firstColumn + c - x);
  uint32_t rowBits[kReach];
  uint32_t anyColumn = 0;
  int first = -1, last = -1;
  for (int w = 0; w < rows; ++w) {
    const double dy2 = (firstRow + w - y) * (firstRow + w - y);
    uint32_t bits = 0;
    for (int c = 0; c < columns; ++c) bits |= static_cast<uint32_t>(dx2[c] + dy2 <= r2) << c;
    rowBits[w] = bits;
    if (bits) {
      if (first < 0) first = w;
      last = w;
      anyColumn |= bits;
    }
  }
  if (first < 0) return true;
  int lowest = 0, highest = kReach - 1;
  while (!((anyColumn >> lowest) & 1u)) ++lowest;
  while (!((anyColumn >> highest) & 1u)) --highest;
  const int left = firstColumn + lowest, top = firstRow + first;
  const int size = std::max(highest - lowest + 1, last - first + 1);
  if (size > kMax || size > width || size > height) return false;
  // The block covers the pixels and keeps its middle on the canvas, which draws a point
  // only when its middle is on it.
  m.size = size;
  m.left = std::min(left, width - size);
  m.top = std::min(top, height - size);
  const int shift = firstColumn - m.left;  // a reach column's place in the block's rows
  for (int w = first; w <= last; ++w) {
    const uint32_t bits = shift >= 0 ? rowBits[w] << shift : rowBits[w] >> -shift;
    const int up = m.top + size - 1 - (firstRow + w);  // the row counted up from the block's bottom
    m.bits[up / 4] |= (bits & 0xffu) << (8 * (up % 4));
  }
  return true;
}

}  // namespace Oculomata
