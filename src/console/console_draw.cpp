#include "console/console.h"

namespace Oculomata {

void VariableMonitor_Console::process() {
  if (!does_draw_) return;
  handleKeys();
  draw();
}

// Items are 50 pixels apart in a column 200 pixels wide at the top-left corner.
void VariableMonitor_Console::draw() {
  const int n = static_cast<int>(variable_list_.size());
  if (n == 0) return;
  bgrect_.set(200.0, 50.0 * n);
  bgrect_.draw(bgcolor_);
  int k = 0;
  for (auto it = variable_list_.begin(); it != variable_list_.end(); ++it, ++k) {
    (*it)->draw(0.0, 50.0 * k, hasActive_ && it == active_, 0);
  }
}

}  // namespace Oculomata
