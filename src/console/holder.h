#pragma once
// Holders of adjustable variables: each keeps a pointer to a program's own variable, its
// label, the range it must stay in and two step sizes. Main thread only.
#include <string>
#include <type_traits>

#include "core/color.h"
#include "core/range.h"

namespace Oculomata {

class VariableMonitor_Holder {
public:
  virtual ~VariableMonitor_Holder() = 0;
  // The registered variable's address: the holder's key.
  virtual void* ptr() = 0;
  // Draws label and value with the item's top-left corner at (x, y); the int is unused.
  virtual void draw(double x, double y, bool active, int) = 0;
  // Replaces the label.
  virtual void setLabel(const std::string& label) = 0;
  // Replaces the range (bounds and bound kinds).
  virtual void setRange(const Range& range) = 0;
  // Sets the major step, converted to the variable's type.
  virtual void setMajorStep_double(double step) = 0;
  // Sets the minor step, converted to the variable's type.
  virtual void setMinorStep_double(double step) = 0;
  // Steps the variable down by the major or minor step, unless that leaves the range.
  virtual void decrement(bool major) = 0;
  // Steps the variable up by the major or minor step, unless that leaves the range.
  virtual void increment(bool major) = 0;

  // Text colours of the console: [0] items that are not active, [1] the active item.
  static Color fgcolor_[2];
  // Kept for completeness; no drawing uses it.
  static Color bgcolor_;
};

// The values a double variable's steps land on: its initial value plus whole steps, so
// that repeated steps give the decimals shown on the console (0.5 + 12 x 0.05 is 1.1).
struct DoubleGrid {
  double origin = 0;  // the variable's value when it was registered
  // The variable's major step.
  double major = 0;
  // The variable's minor step.
  double minor = 0;
  // The value one step of size from v, up (sign +1) or down (-1).
  double step(double v, double size, int sign) const;
};

// The holder of one registered int or double variable.
template <class T>
class VariableMonitor_Holder_Instance : public VariableMonitor_Holder {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>,
                "only int and double variables can be registered");

public:
  // Holds v (not owned); steps zero, label "Untitled", the default range.
  explicit VariableMonitor_Holder_Instance(T* v) : variable_(v) {
    if constexpr (std::is_same_v<T, double>) grid_.origin = *v;
  }

  void* ptr() override { return variable_; }
  void draw(double x, double y, bool active, int) override;
  void setLabel(const std::string& label) override { label_ = label; }
  void setRange(const Range& range) override;
  void setMajorStep_double(double step) override;
  void setMinorStep_double(double step) override;
  void decrement(bool major) override;
  void increment(bool major) override;

  // Read-only views for the console and tests.
  const std::string& label() const { return label_; }
  const Range& range() const { return range_; }
  T majorStep() const { return majorStep_; }
  T minorStep() const { return minorStep_; }

private:
  T* variable_;
  T majorStep_{};
  T minorStep_{};
  Range range_;
  std::string label_ = "Untitled";
  DoubleGrid grid_;  // used by double variables only
};

extern template class VariableMonitor_Holder_Instance<int>;
extern template class VariableMonitor_Holder_Instance<double>;

}  // namespace Oculomata
