// A drifting, flickering, turning Gabor allocates nothing from frame to frame: a counting
// global operator new (this program only) watches 600 frames on each drawing path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "canvas/grating_program.h"
#include "canvas_fixture.h"
#include "stimuli/grating.h"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

void* countedMalloc(std::size_t size) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

// Every plain form is replaced, so each allocation is counted and pairs with free().
void* operator new(std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
