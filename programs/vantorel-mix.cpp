// Vantorel: the mixed-motion demonstration, with the variable console over every frame.
#include "app/mix_demo.h"
#include "process/arguments.h"
#include "app/initialize.h"
#include "app/procedure.h"

// Starts the demonstration: oculomata_main initializes the framework, hands MixDemo to a Procedure
// set to the DEMO design, and runs it. The help object is a static, so it is constructed before
// oculomata_main is called.
static const Oculomata::ProgramHelp help(
    "Vantorel's mixed-motion demonstration: on black, around a white fixation square, red and\n"
    "green bars in two rows move in a mixture of directions, shown continuously (mode 0) or\n"
    "as timed trials (mode 1).",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nSpace        in mode 1, starts one trial\nEscape       ends the demonstration (a running trial finishes first)",
    "Stimulus Type      1 to 3 (1)\nMode               0 continuous, 1 trials (0)\nDuration           ms of a trial (500)\n"
    "Bar Width          pixels (5)\nEccentricity       pixels from the centre to each row (120)\n"
    "SOA                frames per step (1)\nMotion Direction   1 or -1 (1)\nGreen luminance    0 to 1 (1.0)");

void oculomata_main() {
  Oculomata::initialize();
  Oculomata::Procedure p;
  // The design and the procedure are stored in p before run, which takes no arguments and so has
  // to find them there.
  p.setDesign(Oculomata::Procedure::DEMO);
  p.setProcedure(MixDemo);
  p.run();
}
