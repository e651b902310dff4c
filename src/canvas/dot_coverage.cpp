// Round-dot coverage: spans from a square root, settled on the rule itself.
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

bool roundDotMask(double x, double y, double r, int width, int height, DotMask& m) {
  const int kMax = DotMask::kMaxSize;
  m.size = 0;
  int top = 0, bottom = 0;
  if (!roundDotRows(y, r, height, top, bottom)) return true;
  const double r2 = r * r;
  int first = -1, left = width, right = -1;
  int lo[kMax + 2], hi[kMax + 2];  // the spans of rows first, first + 1, ...
  for (int j = top; j <= bottom; ++j) {
    int a, b;
    if (!roundDotSpan(x, y, r2, j, width, a, b)) {
      if (first >= 0 && j - first < kMax + 2) lo[j - first] = 1, hi[j - first] = 0;
      continue;
    }
    if (first < 0) first = j;
    if (j - first >= kMax) return false;
    lo[j - first] = a;
    hi[j - first] = b;
    left = std::min(left, a);
    right = std::max(right, b);
  }
  if (first < 0) return true;
  int last = first;
  for (int j = first; j <= std::min(bottom, first + kMax - 1); ++j)
    if (lo[j - first] <= hi[j - first]) last = j;
  const int size = std::max(right - left + 1, last - first + 1);
  if (size > kMax || size > width || size > height) return false;
  // The block covers the pixels and keeps its middle on the canvas, which draws a point
  // only when its middle is on it.
  m.size = size;
  m.left = std::min(left, width - size);
  m.top = std::min(first, height - size);
  m.bits[0] = m.bits[1] = 0;
  for (int j = first; j <= last; ++j) {
    if (lo[j - first] > hi[j - first]) continue;
    const int w = m.top + size - 1 - j;  // the row counted up from the block's bottom
    const uint32_t run = ((1u << (hi[j - first] - lo[j - first] + 1)) - 1u) << (lo[j - first] - m.left);
    m.bits[w / 4] |= run << (8 * (w % 4));
  }
  return true;
}

}  // namespace Oculomata
