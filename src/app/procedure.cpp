/*
 * Calls the procedure form that was set last; the DEMO design switches console drawing on first,
 * even if nothing then runs.
 */
#include "app/procedure.h"

#include "console/console.h"

namespace Oculomata {

void Procedure::run() {
  if (design_ == DEMO) VariableMonitor_Console::switchdrawing(true);
  if (kind_ == 1 && procedure_) procedure_();
}

void Procedure::run(Canvas& c) {
  if (design_ == DEMO) VariableMonitor_Console::switchdrawing(true);
  if (kind_ == 2 && canvasProcedure_) canvasProcedure_(c);
}

}  // namespace Oculomata
