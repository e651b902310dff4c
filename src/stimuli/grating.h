#pragma once
// Gratings and Gabor patches computed per pixel: a sine or square-wave carrier under a
// circular, Gaussian or raised-cosine window, drawn in one call. Every parameter may change
// between frames (drift, flicker, rotation) at no cost beyond the drawing itself: nothing
// is rebuilt and nothing is allocated. Main thread only.
//
// The formula. The patch covers the pixels (i, j) with cx - size/2 <= i < cx + size/2 and
// cy - size/2 <= j < cy + size/2, where (cx, cy) is the centre given to draw and pixel
// (i, j) has its centre at the point (i, j), as for Canvas::pix and Canvas::dots (so a
// size of 256 at an integer centre covers 256 x 256 pixels, columns cx - 128 to cx + 127);
// pixels outside the canvas are left out. For the pixel at dx = i - cx, dy = j - cy (y
// downwards), with theta the orientation, f the frequency and phase in cycles:
//   u = dx cos(theta) - dy sin(theta)
//   s = sin(2 pi (f u + phase))        SINE
//   s = sign(sin(2 pi (f u + phase)))  SQUARE (+1, -1, or 0 on a zero crossing)
//   m = 1                                           NONE
//   m = 1 where dx^2 + dy^2 <= (size/2)^2, else 0   CIRCLE
//   m = exp(-(dx^2 + dy^2) / (2 sigma^2))           GAUSS
//   m = 1 where r <= size/2 - sigma, cos^2(pi/2 (r - size/2 + sigma) / sigma) where
//       size/2 - sigma < r < size/2, 0 where r >= size/2 (r = sqrt(dx^2 + dy^2))
//                                                   RAISED_COSINE
// Each channel c of the pixel is mean.c (1 + contrast s), clamped to [0, 1], blended over
// the frame with alpha m (the mean's own alpha is not used). Over a background equal to
// the mean that is mean.c (1 + contrast m s). At 0 degrees the luminance varies along x;
// a raised orientation turns the stripes counter-clockwise on the screen; a raised phase
// moves them towards negative u (leftwards at 0 degrees). The channels are the stored
// (gamma-corrected) values of the colour, as every drawing call hands them on.
//
// Exactness. Each 8-bit channel is within one level of the formula rounded. The renderer
// evaluates it in single precision, with a shader program where the driver has GLSL 1.20;
// elsewhere the pixels are computed in double precision on the CPU and blended as they
// would have been (slower: it is the fallback). Within single precision's reach of a zero
// crossing (about 1e-6 cycles times f |u|) a SQUARE pixel may take either sign.
//
// Bad input: a size or sigma that is not above 0, a frequency below 0, a contrast outside
// [0, 1], a mask or profile that is none of its names, and any value that is NaN or
// infinite throw "ARGUMENT ERROR" naming the field and its value, from the constructor
// and the setters alike (the grating keeps its settings); so does a centre that is not
// finite, drawing nothing. Drawing leaves the GL state as it found it.
#include "canvas/canvas.h"
#include "core/color.h"
#include "core/point.h"

namespace Oculomata {

class Grating {
public:
  // The window over the carrier (an int underneath, so that a value cast from any int is
  // one the setters can check and refuse).
  enum Mask : int { NONE, CIRCLE, GAUSS, RAISED_COSINE };
  // The carrier's waveform.
  enum Profile : int { SINE, SQUARE };
  // Every parameter of the formula, with its default.
  struct Settings {
    double size = 256;                  // the patch's width and height, in pixels
    double frequency = 0.05;            // cycles per pixel
    double orientation = 0;             // degrees, counter-clockwise on the screen; 0: luminance varies along x
    double phase = 0;                   // cycles, at the patch's centre
    double contrast = 1;                // Michelson, 0 to 1
    Color mean = Color(0.5, 0.5, 0.5);  // the colour the grating modulates around
    Mask mask = NONE;                   // the window
    double sigma = 32;                  // GAUSS: the Gaussian's SD; RAISED_COSINE: the ramp's width; pixels
    Profile profile = SINE;             // the carrier's waveform
  };

  // A grating of the default settings.
  Grating();
  // A grating of these settings; throws "ARGUMENT ERROR" for bad ones.
  explicit Grating(const Settings& s);

  // Draws the patch centred on centre on canvas c.
  void draw(Canvas& c, Point centre) const;
  // Draws it on the default canvas (Display); nothing without one.
  void draw(Point centre) const;

  // The settings in force.
  const Settings& settings() const { return s_; }
  // Each setter checks its value as the constructor does and returns the grating.
  Grating& setSize(double pixels);
  Grating& setFrequency(double cyclesPerPixel);
  Grating& setOrientation(double degrees);
  Grating& setPhase(double cycles);
  Grating& setContrast(double contrast);
  Grating& setMean(const Color& mean);
  Grating& setMask(Mask mask);
  Grating& setSigma(double pixels);
  Grating& setProfile(Profile profile);
  // All settings at once.
  Grating& set(const Settings& s);

private:
  Settings s_;
};

}  // namespace Oculomata
