/*
 * Passes each link's argument to the console setter for the key in target_ and returns the same
 * object, so the whole chain acts on one variable.
 */
#include "console/independent.h"

namespace Oculomata {

Independent_Starter Independent;

Independent_Terminator& Independent_Terminator::operator|(const char* label) {
  // A null label is skipped, since building a std::string from null is undefined.
  if (target_ && label) VariableMonitor_Console::setLabel(target_, std::string(label));
  return *this;
}

Independent_Terminator& Independent_Terminator::operator|(const std::string& label) {
  if (target_) VariableMonitor_Console::setLabel(target_, label);
  return *this;
}

Independent_Terminator& Independent_Terminator::operator|(const Range& range) {
  if (target_) VariableMonitor_Console::setRange(target_, range);
  return *this;
}

Independent_Terminator& Independent_Terminator::operator|(double step) {
  if (!target_) return *this;
  // For | 1 | 0.5 | 0.2 the major step is 1 and the minor step ends as 0.2.
  if (!majorSet_) {
    VariableMonitor_Console::setMajorStep_double(target_, step);
    majorSet_ = true;
  } else {
    VariableMonitor_Console::setMinorStep_double(target_, step);
  }
  return *this;
}

}  // namespace Oculomata
