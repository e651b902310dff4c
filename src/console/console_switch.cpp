#include "console/console.h"

namespace Oculomata {

// Kept apart from the registry so that turning the console on pulls in nothing else.
bool VariableMonitor_Console::does_draw_ = false;

}  // namespace Oculomata
