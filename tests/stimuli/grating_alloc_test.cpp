// A drifting, flickering, turning Gabor allocates nothing from frame to frame: a counting
// global operator new (this program only) watches 600 frames on each drawing path.
#include <gtest/gtest.h>

#include "canvas/grating_program.h"
#include "canvas_fixture.h"
#include "support/counting_new.h"
#include "stimuli/grating.h"

using CountingNew::allocations;
using CountingNew::counting;

using namespace Oculomata;

using GratingAllocationTest = CanvasFixture;

TEST_F(GratingAllocationTest, SixHundredFramesOfADriftingGaborAllocateNothing) {
  for (bool program : {true, false}) {
    GratingProgram::allowProgram(program);
    Grating::Settings s;
    s.mask = Grating::GAUSS;
    s.contrast = 0.5;
    Grating gabor(s);
    long counted = 0;
    for (int frame = 0; frame < 600; ++frame) {
      canvas->clear(Color(0.5), Canvas::BACK);
      counting = frame >= 2;  // the first frames make the program or grow the CPU path's pixels
      // Drift 10 degrees of phase a frame; flicker, turn and change frequency now and then.
      gabor.setPhase(frame / 36.0).setContrast(frame % 60 < 30 ? 0.5 : 0.25).setOrientation(frame * 0.5);
      if (frame % 100 == 0) gabor.setFrequency(0.03 + frame / 10000.0);
      gabor.draw(*canvas, Point(512, 384));
      counting = false;
      counted += allocations;
      allocations = 0;
      canvas->flip(0);
    }
    EXPECT_EQ(counted, 0) << (program ? "program" : "CPU path");
  }
  GratingProgram::allowProgram(true);
}
