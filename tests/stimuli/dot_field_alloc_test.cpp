// A dot field's frames allocate nothing once it has held its largest count: a counting
// global operator new (this program only) watches step() and draw() of 10,000 dots, with
// parameters changed between frames.
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "support/counting_new.h"
#include "stimuli/dot_field.h"

using CountingNew::allocations;
using CountingNew::counting;

using namespace Oculomata;

using DotFieldAllocationTest = CanvasFixture;

TEST_F(DotFieldAllocationTest, FramesOfTenThousandDotsAllocateNothing) {
  DotField::Settings s;
  s.count = 10000, s.fieldSize = 600, s.lifetime = 20, s.signal = DotField::DIFFERENT, s.seed = 6;
  DotField field(s);
  const DotField::Noise noises[] = {DotField::DIRECTION, DotField::POSITION, DotField::WALK};
  long counted = 0;
  for (int frame = 0; frame < 70; ++frame) {
    canvas->clear(Color::black, Canvas::BACK);
    counting = frame >= 10;  // the first frames grow the canvas's arrays
    field.setCoherence((frame % 10) / 10.0).setDirection(frame * 7).setSpeed(1 + frame % 3);
    field.setNoise(noises[frame % 3]).setCentre(Point(400 + frame, 380));
    if (frame % 20 == 15) field.setCount(4000).setSignal(DotField::SAME).setLifetime(5);
    if (frame % 20 == 16) field.setCount(10000).setSignal(DotField::DIFFERENT).setLifetime(20);
    if (frame % 20 == 17) field.setAperture(DotField::SQUARE).setFieldSize(300);
    if (frame % 20 == 18) field.setAperture(DotField::CIRCLE).setFieldSize(600);
    field.step();
    field.draw(*canvas);
    counting = false;
    counted += allocations;
    allocations = 0;
    canvas->flip();
  }
  EXPECT_EQ(counted, 0);
}
