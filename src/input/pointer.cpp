// The framework's pointer cross, drawn into every flipped frame when shown.
#include "input/mouse.h"

namespace Oculomata {

void Mouse::drawPointer() {}

}  // namespace Oculomata
