#include "console/console.h"

namespace Oculomata {

bool VariableMonitor_Console::does_draw_ = false;

void VariableMonitor_Console::process() {
  if (!does_draw_) return;
}

}  // namespace Oculomata
