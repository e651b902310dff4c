#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// What a canvas gives the gratings (stimuli/grating.h): the shader program that computes a
// grating's pixels on the renderer, and, where the driver has no GLSL 1.20, a way to blend
// pixels computed by the caller. One per canvas, made in the canvas's context the first
// time it is needed. Main thread only, with the canvas's context current.
#include <cstdint>

namespace Oculomata {

class Canvas;

// One patch as the renderer needs it: the block of canvas pixels it covers (columns left
// to right, rows top to bottom, both inclusive, inside the canvas) and the formula's
// constants.
struct GratingPatch {
  // The block's first and last columns and rows.
  int left = 0, top = 0, right = -1, bottom = -1;
  // The patch's centre in canvas pixels (pixel (i, j) has its centre at the point (i, j)).
  double cx = 0, cy = 0;
  // The canvas's height (window rows count from the bottom).
  int canvasHeight = 0;
  // cos and sin of the orientation, the frequency in cycles per pixel, the phase in [0, 1).
  double cosine = 1, sine = 0, frequency = 0, phase = 0;
  // The mean colour's channels and the contrast.
  double r = 0, g = 0, b = 0, contrast = 0;
  // The mask: 0 none, 1 circle, 2 Gaussian, 3 raised cosine.
  int mask = 0;
  // Half the size, and sigma, in pixels.
  double radius = 0, sigma = 1;
  // The profile: 0 sine, 1 square.
  int profile = 0;
};

// The canvas's grating program, and the CPU path's way onto the frame.
class GratingProgram {
public:
  // The canvas's own.
  static GratingProgram& of(const Canvas& c);
  // True when the program exists, or could be made now, in the context of the canvas
  // opened at openTicks (its open time), which must be current.
  bool available(int64_t openTicks);
  // Draws the patch with the program (available() true), blended over the frame with the
  // mask as alpha. Leaves the GL state as it found it.
  void draw(const GratingPatch& p) const;
  // Blends rows of r, g, b, a bytes (top row first, width = right - left + 1) over the
  // block p covers, as the program would have drawn them. Leaves the GL state as it found it.
  static void drawPixels(const GratingPatch& p, const uint8_t* rgba);
  // For tests: false makes available() answer false from now on, as on a driver without
  // GLSL; true restores it.
  static void allowProgram(bool allowed);

  // The masks, one program each.
  static const int kMasks = 4;

private:
  struct Program {
    unsigned int program = 0;
    int origin = -1, carrier = -1, colour = -1, shape = -1;  // the uniforms' locations
  };
  int64_t openTicks_ = -1;  // the canvas opening the programs belong to
  Program programs_[kMasks];
  bool made_ = false;  // all the programs exist
  bool failed_ = false;
};

}  // namespace Oculomata
