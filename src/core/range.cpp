/*
 * Turns comparison chains into a pair of bounds and answers questions about them. In `1.0 <= r <=
 * 3.0` the free operator runs first: it sets the lower end of r, clears the upper one and returns
 * a Range_acc that refers to r. The member operator of that object then writes the other end into
 * r itself. The Range must therefore outlive the chain object.
 */
#include "core/range.h"

#include <cmath>

namespace Oculomata {

namespace {
using Bound = Range::_RANGE;
Bound value(int closure, double x) { return Bound{Range::VALUE, closure, x}; }
// The 0.0 only fills the field; the kind is what describes this end.
Bound kind(Range::_MINMAX k, int closure) { return Bound{k, closure, 0.0}; }
const Bound kNoLower{Range::MIN, Range::CLOSED, 0.0};
const Bound kNoUpper{Range::MAX, Range::CLOSED, 0.0};

// Whole numbers outside int saturate instead of overflowing the conversion.
int saturate(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // Written as a difference because 2147483648 does not fit an int, so its negation is not an int
  // constant.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

Range::_RANGE::operator double() const {
  // The thrown object is the _MINMAX value itself, so a handler has to catch Range::_MINMAX.
  if (kind != VALUE) throw kind;
  return value;
}

// No whole number lies inside this default: int_floor() gives 3 and int_ceil() gives 2.
Range::Range() : lower{VALUE, OPEN, 2.0}, upper{VALUE, OPEN, 3.0} {}

// A one-sided comparison replaces both ends, so nothing of the earlier range remains: after `r <
// 5.0`, -1000 is included.
Range& Range::operator<(double x) { lower = kNoLower; upper = value(OPEN, x); return *this; }
Range& Range::operator<=(double x) { lower = kNoLower; upper = value(CLOSED, x); return *this; }
Range& Range::operator>(double x) { lower = value(OPEN, x); upper = kNoUpper; return *this; }
Range& Range::operator>=(double x) { lower = value(CLOSED, x); upper = kNoUpper; return *this; }
Range& Range::operator<(_MINMAX k) { lower = kNoLower; upper = kind(k, OPEN); return *this; }
Range& Range::operator<=(_MINMAX k) { lower = kNoLower; upper = kind(k, CLOSED); return *this; }
Range& Range::operator>(_MINMAX k) { lower = kind(k, OPEN); upper = kNoUpper; return *this; }
Range& Range::operator>=(_MINMAX k) { lower = kind(k, CLOSED); upper = kNoUpper; return *this; }

bool Range::includes(double v) const {
  if (lower.kind != MIN) {
    // An open end also rejects the limit itself: with a lower limit of 1, the value 1 fails when
    // open and passes when closed.
    if (lower.closure == OPEN ? v <= lower.value : v < lower.value) return false;
  }
  if (upper.kind != MAX) {
    if (upper.closure == OPEN ? v >= upper.value : v > upper.value) return false;
  }
  return true;
}

int Range::int_floor() const {
  const double c = std::ceil(lower.value);
  // Rounding up is enough unless an open limit is itself whole, which needs one more step: open 2
  // gives 3, closed 2 gives 2, open 2.5 gives 3.
  return saturate(lower.closure == OPEN && lower.value == c ? c + 1 : c);
}

int Range::int_floor(int limit) const {
  // A limit equal to the bound falls through, because an open bound excludes it: for `r > 2.0`,
  // int_floor(2) gives 3 while int_floor(5) gives 5.
  if (lower.kind == MIN || limit > lower.value) return limit;
  return int_floor();
}

int Range::int_ceil() const {
  const double f = std::floor(upper.value);
  // The mirror of int_floor(): open 3 gives 2, closed 3 gives 3, open 3.7 gives 3.
  return saturate(upper.closure == OPEN && upper.value == f ? f - 1 : f);
}

int Range::int_ceil(int limit) const {
  // Equality falls through here too: for `r < 10.0`, int_ceil(10) gives 9.
  if (upper.kind == MAX || upper.value > limit) return limit;
  return int_ceil();
}

// These operators write to target, not to the bounds this object copied when the chain began. They
// touch one end only, so the end set by the first comparison survives.
Range& Range_acc::operator<=(double x) { target.upper = value(CLOSED, x); return target; }
Range& Range_acc::operator<(double x) { target.upper = value(OPEN, x); return target; }
Range& Range_acc::operator>=(double x) { target.lower = value(CLOSED, x); return target; }
Range& Range_acc::operator>(double x) { target.lower = value(OPEN, x); return target; }
Range& Range_acc::operator<=(_MINMAX k) { target.upper = kind(k, CLOSED); return target; }
Range& Range_acc::operator<(_MINMAX k) { target.upper = kind(k, OPEN); return target; }
Range& Range_acc::operator>=(_MINMAX k) { target.lower = kind(k, CLOSED); return target; }
Range& Range_acc::operator>(_MINMAX k) { target.lower = kind(k, OPEN); return target; }

// With the number on the left, `x <= r` bounds r from below. The upper end is cleared so that a
// chain stopping here leaves a one-sided range.
Range_acc operator<=(double x, Range& r) {
  r.lower = value(Range::CLOSED, x);
  r.upper = kNoUpper;
  return Range_acc(r);
}
Range_acc operator<(double x, Range& r) {
  r.lower = value(Range::OPEN, x);
  r.upper = kNoUpper;
  return Range_acc(r);
}
// Descending chains start with the upper end: `3.0 >= r >= 1.0` sets 3 here and 1 in Range_acc.
Range_acc operator>=(double x, Range& r) {
  r.lower = kNoLower;
  r.upper = value(Range::CLOSED, x);
  return Range_acc(r);
}
Range_acc operator>(double x, Range& r) {
  r.lower = kNoLower;
  r.upper = value(Range::OPEN, x);
  return Range_acc(r);
}
Range_acc operator<=(Range::_MINMAX k, Range& r) {
  r.lower = kind(k, Range::CLOSED);
  r.upper = kNoUpper;
  return Range_acc(r);
}
Range_acc operator<(Range::_MINMAX k, Range& r) {
  r.lower = kind(k, Range::OPEN);
  r.upper = kNoUpper;
  return Range_acc(r);
}
Range_acc operator>=(Range::_MINMAX k, Range& r) {
  r.lower = kNoLower;
  r.upper = kind(k, Range::CLOSED);
  return Range_acc(r);
}
Range_acc operator>(Range::_MINMAX k, Range& r) {
  r.lower = kNoLower;
  r.upper = kind(k, Range::OPEN);
  return Range_acc(r);
}

}  // namespace Oculomata
