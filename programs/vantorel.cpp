// Vantorel: the ambiguous-motion demonstration, with the variable console over every frame.
#include "app/amb_demo.h"
#include "process/arguments.h"
#include "app/initialize.h"
#include "app/procedure.h"

// Starts the ambiguous-motion demonstration: after the framework is initialized, a Procedure takes
// the DEMO design and AmbDemo as its work, and run carries it out. The static help object is
// constructed before that, with no call here.
static const Oculomata::ProgramHelp help(
    "Vantorel's ambiguous-motion demonstration: on black, around a white fixation square, red\n"
    "and green bars step along two rows and change colour at each step, so each colour can be\n"
    "seen to move either way; the rows move in opposite directions.",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nEscape       ends the demonstration",
    "Path-length Ratio  bar spacing (1.0)\nBar Width          pixels (6)\nSOA                frames per step (2)\n"
    "Eccentricity       pixels from the centre to each row (80)\nMotion Direction   1 or -1 (1)\n"
    "Green luminance    0 to 1 (1.0)");

void oculomata_main() {
  Oculomata::initialize();
  // Made after initialize and local to this function, so p is destroyed once run has returned.
  Oculomata::Procedure p;
  p.setDesign(Oculomata::Procedure::DEMO);
  p.setProcedure(AmbDemo);
  p.run();
}
