// Vantorel: the segmentation demonstration, with the variable console over every frame.
#include "app/seg_demo.h"
#include "app/initialize.h"
#include "app/procedure.h"

void oculomata_main() {
  Oculomata::initialize();
  Oculomata::Procedure p;
  p.setDesign(Oculomata::Procedure::DEMO);
  p.setProcedure(SegDemo);
  p.run();
}
