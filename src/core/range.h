#pragma once
// Numeric intervals written as comparison chains: `1.0 <= r <= 3.0`, `0.0 < r < 5.0`.
// The comparisons compare nothing: they fill in the bounds of r.

namespace Oculomata {

class Range_acc;

class Range {
public:
  // The kind of a bound. Also thrown when an unbounded side is read as a number.
  enum _MINMAX { VALUE = 1, MIN = 2, MAX = 3 };
  // Closed: the limit belongs to the range; open: it does not.
  enum { CLOSED = 2, OPEN = 3 };

  // One end of a range: its kind, CLOSED or OPEN, and its limit.
  struct _RANGE {
    // VALUE, or MIN / MAX for an unbounded end.
    _MINMAX kind;
    // CLOSED or OPEN.
    int closure;
    // The limit when kind is VALUE.
    double value;
    // The limit when kind is VALUE; otherwise throws the kind.
    operator double() const;
  };

  // The two ends.
  _RANGE lower;
  _RANGE upper;

  // The open interval (2, 3).
  Range();
  virtual ~Range() = default;
  Range(const Range&) = default;
  Range& operator=(const Range&) = default;

  // One-sided forms: each sets both bounds, the other side unbounded.
  Range& operator<(double x);
  Range& operator<=(double x);
  Range& operator>(double x);
  Range& operator>=(double x);
  Range& operator<(_MINMAX k);
  Range& operator<=(_MINMAX k);
  Range& operator>(_MINMAX k);
  Range& operator>=(_MINMAX k);

  // Whether v lies inside the range.
  bool includes(double v) const;
  // The smallest whole number the lower bound allows.
  int int_floor() const;
  // The larger of limit and int_floor(); limit when the lower side is unbounded.
  int int_floor(int limit) const;
  // The largest whole number the upper bound allows.
  int int_ceil() const;
  // The smaller of limit and int_ceil(); limit when the upper side is unbounded.
  int int_ceil(int limit) const;
};

// The chain object: the second comparison fills the other end of the same Range.
class Range_acc : public Range {
public:
  // The Range the chain fills.
  Range& target;

  // Starts a chain on t, holding what t holds so far.
  explicit Range_acc(Range& t) : Range(t), target(t) {}

  // Upper bound, closed or open.
  Range& operator<=(double x);
  Range& operator<(double x);
  // Lower bound, closed or open.
  Range& operator>=(double x);
  Range& operator>(double x);
  Range& operator<=(_MINMAX k);
  Range& operator<(_MINMAX k);
  Range& operator>=(_MINMAX k);
  Range& operator>(_MINMAX k);
};

// First comparisons: number or kind on the left, the range on the right.
Range_acc operator<=(double x, Range& r);
Range_acc operator<(double x, Range& r);
Range_acc operator>=(double x, Range& r);
Range_acc operator>(double x, Range& r);
Range_acc operator<=(Range::_MINMAX k, Range& r);
Range_acc operator<(Range::_MINMAX k, Range& r);
Range_acc operator>=(Range::_MINMAX k, Range& r);
Range_acc operator>(Range::_MINMAX k, Range& r);

}  // namespace Oculomata
