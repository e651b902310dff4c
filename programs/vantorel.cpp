// Vantorel: the ambiguous-motion demonstration, with the variable console over every frame.
#include "app/amb_demo.h"
#include "app/initialize.h"
#include "app/procedure.h"

void oculomata_main() {
  Oculomata::initialize();
  Oculomata::Procedure p;
  p.setDesign(Oculomata::Procedure::DEMO);
  p.setProcedure(AmbDemo);
  p.run();
}
