#include "canvas/overlays.h"
#include "console/console.h"

namespace Oculomata {

// Kept apart from the registry, so that turning the console on pulls in only the console's
// per-flip work. Whatever links the switch fills the canvas's console slot as it loads.
bool VariableMonitor_Console::does_draw_ = false;

namespace {
[[maybe_unused]] const bool consoleSlotFilled = (Overlays::fill(Overlays::CONSOLE, &VariableMonitor_Console::process), true);
}  // namespace

}  // namespace Oculomata
