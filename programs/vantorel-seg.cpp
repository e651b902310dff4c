// Vantorel: the segmentation demonstration, with the variable console over every frame.
#include "app/seg_demo.h"
#include "process/arguments.h"
#include "app/initialize.h"
#include "app/procedure.h"

// Starts the segmentation demonstration: the framework is initialized first, then a local
// Procedure is given the DEMO design and SegDemo, and run. The static help object already exists
// by then.
static const Oculomata::ProgramHelp help(
    "Vantorel's segmentation demonstration: on black, around a white fixation square, rows of\n"
    "red and green bars step in a pattern that splits into regions moving apart.",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nEscape       ends the demonstration",
    "Stimulus Type      1 to 3 (1)\nBar Interval       2 to 6 (2)\nBar Width          pixels (10)\n"
    "Eccentricity       pixels from the centre to each row (40)\nMotion Direction   1 or -1 (1)\n"
    "Green Luminance    0 to 1 (1.0)");

void oculomata_main() {
  Oculomata::initialize();
  Oculomata::Procedure p;
  p.setDesign(Oculomata::Procedure::DEMO);
  // SegDemo has to be handed over before run, which is told nothing itself.
  p.setProcedure(SegDemo);
  p.run();
}
