// grating: a drifting sinusoidal grating in a circular window on a mean-grey screen.
//
// The grating is a Grating: the renderer computes every pixel of it each frame from its
// settings, so the drift (the phase), the spatial frequency and the contrast change from
// frame to frame by a setter call, with nothing rebuilt. Its CIRCLE mask makes the window.
//
// Console (arrow keys): spatial frequency in cycles per degree, drift speed in cycles
// per second, contrast. Escape ends.
#include <oculomata.h>

using namespace Oculomata;

static const ProgramHelp help(
    "A drifting sinusoidal grating in a circular window (4 degrees radius) on a mean-grey\n"
    "screen, for a 40 x 30 cm screen seen from 57 cm.",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nEscape       ends the program",
    "Spatial freq (c/deg)  0.25 to 4 (1.0)\nDrift (cycles/s)      -8 to 8 (2.0)\nContrast              0 to 1 (0.5)");

// The viewing geometry: the visible screen is 40 x 30 cm, seen from 57 cm.
const double kScreenWidthCm = 40.0, kScreenHeightCm = 30.0, kViewingDistanceCm = 57.0;
// The window's radius in degrees of visual angle.
const double kWindowRadiusDeg = 4.0;
// The mean luminance: a grey the 8-bit display shows exactly (level 128 of 255), so the
// background and the grating's mean agree to the level.
const double kMeanGrey = 128 / 255.0;

void DriftingGrating() {
  // The experiment's variables, changed from the console while the grating drifts.
  double cyclesPerDegree = 1.0;
  double cyclesPerSecond = 2.0;
  double contrast = 0.5;
  Range f, s, c;
  Independent << cyclesPerDegree | "Spatial freq (c/deg)" | (0.25 <= f <= 4.0) | 1.0 | 0.25;
  Independent << cyclesPerSecond | "Drift (cycles/s)" | (-8.0 <= s <= 8.0) | 1.0 | 0.5;
  Independent << contrast | "Contrast" | (0.0 <= c <= 1.0) | 0.1 | 0.05;

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.setPhysicalSettings(kScreenWidthCm, kScreenHeightCm, kViewingDistanceCm,
                             canvas.getWidth(), canvas.getHeight());
  canvas.setClearColor(Color(kMeanGrey));

  // The window: a circle of radius R + 1/2 pixels around the centre pixel, in a patch of
  // 2R + 1 pixels a side.
  const int R = canvas.horizontalArcdegToPixel(2 * kWindowRadiusDeg) / 2;
  const Point centre(canvas.getHcenter(), canvas.getVcenter());
  Grating grating;
  grating.setSize(2 * R + 1).setMask(Grating::CIRCLE).setMean(Color(kMeanGrey));

  double phase = 0;  // in cycles
  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    // One cycle spans 1 / frequency degrees: that many whole pixels.
    const int wavelength = canvas.horizontalArcdegToPixel(1.0 / cyclesPerDegree);
    // Drift: one frame's worth of phase; the stripes move rightwards for a positive speed.
    phase = Math::mod(phase + cyclesPerSecond / canvas.getRefreshRate(), 1.0);
    grating.setFrequency(1.0 / wavelength).setContrast(contrast).setPhase(-phase);

    canvas.clear(Canvas::BACK);
    grating.draw(canvas, centre);
    canvas.flip();
  }
}

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);  // the console is drawn over every frame
  p.setProcedure(DriftingGrating);
  p.run();
}
