#include "console/holder.h"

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

void stepBy(double& v, double step, int sign, const Range& range) {
  const double n = sign > 0 ? v + step : v - step;
  if (range.includes(n)) v = n;
}

}  // namespace

template <class T>
void VariableMonitor_Holder_Instance<T>::setRange(const Range& range) {
  range_.lower = range.lower;
  range_.upper = range.upper;
}

template <class T>
void VariableMonitor_Holder_Instance<T>::setMajorStep_double(double step) {
  convertStep(step, majorStep_);
}

template <class T>
void VariableMonitor_Holder_Instance<T>::setMinorStep_double(double step) {
  convertStep(step, minorStep_);
}

template <class T>
void VariableMonitor_Holder_Instance<T>::increment(bool major) {
  stepBy(*variable_, major ? majorStep_ : minorStep_, +1, range_);
}

template <class T>
void VariableMonitor_Holder_Instance<T>::decrement(bool major) {
  stepBy(*variable_, major ? majorStep_ : minorStep_, -1, range_);
}

template class VariableMonitor_Holder_Instance<int>;
template class VariableMonitor_Holder_Instance<double>;

}  // namespace Oculomata
