#pragma once
// Registration of adjustable variables, one chained expression each:
//   Independent << v | "Bar Width" | (3.0 <= r <= 10.0) | 1 | 1;
// (variable, label, range, major step, minor step; after the variable, any order).
// Main thread only.
#include <string>
#include <type_traits>

#include "console/console.h"
#include "core/range.h"

namespace Oculomata {

// The empty type of Independent; it only starts a chain.
class Independent_Starter {};

// What each link of a chain returns. A null target makes every link do nothing.
class Independent_Terminator {
public:
  // A chain for the variable whose address is target.
  explicit Independent_Terminator(void* target) : target_(target) {}

  // Sets the label.
  Independent_Terminator& operator|(const char* label);
  Independent_Terminator& operator|(const std::string& label);
  // Sets the range.
  Independent_Terminator& operator|(const Range& range);
  // The first number is the major step, every later one the minor step.
  Independent_Terminator& operator|(double step);
  Independent_Terminator& operator|(int step) { return *this | static_cast<double>(step); }
  Independent_Terminator& operator|(long step) { return *this | static_cast<double>(step); }

  // The registered variable's holder, and whether the major step has been given yet.
  void* target_ = nullptr;
  bool majorSet_ = false;
};

// The one starter object.
extern Independent_Starter Independent;

// Registers an int or double variable and starts its chain.
template <class T>
Independent_Terminator operator<<(Independent_Starter&, T& variable) {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>,
                "only int and double variables can be registered");
  return Independent_Terminator(VariableMonitor_Console::add(variable));
}

}  // namespace Oculomata
