#include "canvas/display.h"
#include "console/holder.h"

namespace Oculomata {

// Label in the bitmap font at (x + 30, y + 30); value in the segment font, right-aligned so
// that its last cell begins at x + 178, on the same line.
template <class T>
void VariableMonitor_Holder_Instance<T>::draw(double x, double y, bool active, int) {
  const Color c = active ? fgcolor_[1] : fgcolor_[0];
  Display::msg(label_, x + 30, y + 30, c);
  Display::var<T>(*variable_, x + 190, y + 30, c, false);
}

template void VariableMonitor_Holder_Instance<int>::draw(double, double, bool, int);
template void VariableMonitor_Holder_Instance<double>::draw(double, double, bool, int);

}  // namespace Oculomata
