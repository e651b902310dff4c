// grating: a drifting sinusoidal grating in a circular window on a mean-grey screen.
//
// The grating is computed as a matrix (Matrix::mesh adds a constant and a sine wave over
// the picture's rows and columns), turned into a picture with Image::from and quickened,
// so every frame is a copy inside video memory. The picture is one wavelength wider than
// the window, and the grating drifts by drawing it a few pixels further along each frame.
// A mask image, mean grey with a transparent disc, is blended on top to make the window.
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
// background, cleared and filled by the renderer, and the pictures agree to the level.
const double kMeanGrey = 128 / 255.0;

// Squared radius of the window in pixels, for the mask function below.
double windowRadius2 = 0;
// 1 outside the window, 0 inside: the mask's alpha, from a squared distance.
double outsideWindow(double distance2) { return distance2 > windowRadius2 ? 1.0 : 0.0; }

void Grating() {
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
  const Color meanGrey(kMeanGrey);
  canvas.setClearColor(meanGrey);

  // The window: radius R pixels around the centre, inside a square of side D = 2R + 1.
  const int R = canvas.horizontalArcdegToPixel(2 * kWindowRadiusDeg) / 2;
  const int D = 2 * R + 1;
  const int left = int(canvas.getHcenter()) - R, top = int(canvas.getVcenter()) - R;

  // The mask: element (i, j) of the mesh holds i^2 + j^2 for i, j from -R to R; its alpha
  // is 1 outside the radius. Drawn unquickened, so it is blended over the grating.
  windowRadius2 = double(R) * R;
  Range rows, cols;
  Matrix alpha = Matrix::mesh(Waveform::MONOMIAL(2, 1.0), (-R <= rows <= R),
                              Waveform::MONOMIAL(2, 1.0), (-R <= cols <= R));
  alpha.each(outsideWindow);
  Matrix grey(D, D);
  grey = kMeanGrey;
  Image mask;
  mask.from(grey, grey, grey, alpha);

  Image grating;
  int wavelength = 0;
  double builtFrequency = -1, builtContrast = -1;
  double phase = 0;  // in cycles

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    // Rebuild the picture when the console changed what it shows.
    if (cyclesPerDegree != builtFrequency || contrast != builtContrast) {
      // One cycle spans 1 / frequency degrees, a whole number of pixels (so the drift by
      // whole pixels repeats exactly after one wavelength).
      wavelength = canvas.horizontalArcdegToPixel(1.0 / cyclesPerDegree);
      // Luminance mean + 0.5 x contrast x sin(360 x / wavelength degrees) along x, the
      // same down every column.
      Matrix luminance = Matrix::mesh(Waveform::CONSTANT(kMeanGrey), D,
                                      Waveform::SIN(wavelength, 0.5 * contrast, 0.0 | degree),
                                      D + wavelength);
      grating.release();
      grating.from(luminance);
      // Video memory given to a quickened image is never given back, so after many
      // changes there is none left; the picture is then drawn from main memory instead.
      try {
        grating.quicken();
      } catch (Exception&) {
      }
      builtFrequency = cyclesPerDegree;
      builtContrast = contrast;
    }

    // Drift: advance the phase by one frame's worth and draw that many pixels further on.
    phase = Math::mod(phase + cyclesPerSecond / canvas.getRefreshRate(), 1.0);
    if (phase < 0) phase += 1.0;
    const int shift = int(phase * wavelength) % wavelength;

    canvas.clear(Canvas::BACK);
    grating.draw(left - wavelength + shift, top);
    // The picture reaches up to one wavelength beyond the window's square on either side:
    // cover those strips, then put the mask over the square.
    canvas.rect(Rectangle(left - wavelength, top, left - 1, top + D - 1), meanGrey);
    canvas.rect(Rectangle(left + D, top, left + D + wavelength - 1, top + D - 1), meanGrey);
    mask.draw(left, top);
    canvas.flip();
  }
}

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);  // the console is drawn over every frame
  p.setProcedure(Grating);
  p.run();
}
