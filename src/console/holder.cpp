#include "console/holder.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Oculomata {

VariableMonitor_Holder::~VariableMonitor_Holder() = default;

Color VariableMonitor_Holder::fgcolor_[2] = {Color(1.0, 1.0, 1.0, 0.5), Color(1.0, 1.0, 1.0, 1.0)};
Color VariableMonitor_Holder::bgcolor_ = Color(0.0, 0.0, 0.0, 0.5);

namespace {

// An int step truncates towards zero. Values an int cannot hold saturate, and NaN gives
// zero, instead of the undefined conversion.
void convertStep(double step, int& out) {
  if (std::isnan(step)) {
    out = 0;
  } else if (step >= static_cast<double>(INT_MAX)) {
    out = INT_MAX;
  } else if (step <= static_cast<double>(INT_MIN)) {
    out = INT_MIN;
  } else {
    out = static_cast<int>(step);
  }
}

void convertStep(double step, double& out) { out = step; }

// The new value is computed in the variable's type; a value outside the range is refused
// as a whole (no clamping). For int, a result an int cannot hold is refused as well.
void stepBy(int& v, int step, int sign, const Range& range) {
  const long long n = static_cast<long long>(v) + sign * static_cast<long long>(step);
  if (n < INT_MIN || n > INT_MAX) return;
  if (range.includes(static_cast<double>(n))) v = static_cast<int>(n);
}

// The number of decimal places that write x exactly as the user reads it (its shortest
// decimal form, up to 15 places), or -1 when x is no such short decimal.
int decimalPlaces(double x) {
  if (!std::isfinite(x)) return -1;
  double scale = 1.0;
  for (int places = 0; places <= 15; ++places, scale *= 10.0) {
    const double scaled = x * scale;
    if (std::fabs(scaled) >= 9007199254740992.0) return -1;  // 2^53: no longer exact
    const double whole = std::nearbyint(scaled);
    if (whole / scale == x) return places;
  }
  return -1;
}

void stepBy(double& v, const DoubleGrid& grid, double step, int sign, const Range& range) {
  const double n = grid.step(v, step, sign);
  if (range.includes(n)) v = n;
}

}  // namespace

double DoubleGrid::step(double v, double size, int sign) const {
  // Short decimals: the initial value, both steps and v are whole counts of 10^-places, and
  // the result is one exact count divided by an exact power of ten, so it is the double
  // nearest the decimal the console shows.
  const int places = std::max(decimalPlaces(origin), std::max(decimalPlaces(major), decimalPlaces(minor)));
  if (decimalPlaces(origin) >= 0 && decimalPlaces(major) >= 0 && decimalPlaces(minor) >= 0 &&
      decimalPlaces(v) >= 0 && decimalPlaces(v) <= places) {
    const double scale = std::pow(10.0, places);
    const double count = std::nearbyint(v * scale) + sign * std::nearbyint(size * scale);
    if (std::fabs(count) < 9007199254740992.0) return count / scale;
  }
  // Other steps: v on the grid origin + k size moves to the next point, computed from the
  // origin rather than from v, so that errors do not add up.
  if (size != 0 && std::isfinite(size)) {
    const double k = std::nearbyint((v - origin) / size);
    if (origin + k * size == v) return origin + (k + sign) * size;
  }
  return sign > 0 ? v + size : v - size;
}

template <class T>
void VariableMonitor_Holder_Instance<T>::setRange(const Range& range) {
  range_.lower = range.lower;
  range_.upper = range.upper;
}

template <class T>
void VariableMonitor_Holder_Instance<T>::setMajorStep_double(double step) {
  convertStep(step, majorStep_);
  grid_.major = static_cast<double>(majorStep_);
}

template <class T>
void VariableMonitor_Holder_Instance<T>::setMinorStep_double(double step) {
  convertStep(step, minorStep_);
  grid_.minor = static_cast<double>(minorStep_);
}

template <class T>
void VariableMonitor_Holder_Instance<T>::increment(bool major) {
  if constexpr (std::is_same_v<T, double>) {
    stepBy(*variable_, grid_, major ? majorStep_ : minorStep_, +1, range_);
  } else {
    stepBy(*variable_, major ? majorStep_ : minorStep_, +1, range_);
  }
}

template <class T>
void VariableMonitor_Holder_Instance<T>::decrement(bool major) {
  if constexpr (std::is_same_v<T, double>) {
    stepBy(*variable_, grid_, major ? majorStep_ : minorStep_, -1, range_);
  } else {
    stepBy(*variable_, major ? majorStep_ : minorStep_, -1, range_);
  }
}

template class VariableMonitor_Holder_Instance<int>;
template class VariableMonitor_Holder_Instance<double>;

}  // namespace Oculomata
