// Gratings: the settings' checks, the patch's pixel block, and the CPU path of the formula.
#include "stimuli/grating.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/colour_curve.h"
#include "canvas/display.h"
#include "canvas/grating_program.h"
#include "core/exception.h"

namespace Oculomata {

namespace {

// Turns checked grating settings into a block of RGBA pixels blended onto a canvas. Settings enter
// through the constructor, set or a setter, and each value is checked before use, so draw can rely
// on them without checking again. Draw clips the patch to the canvas, packs geometry, carrier and
// mask numbers into a GratingPatch and hands that to the shader program or to drawOnCpu, which
// evaluates the same formula pixel by pixel. The CPU path keeps one static pixel buffer shared by
// all gratings, which relies on drawing from a single thread.
const double kPi = 3.14159265358979323846;

// Seventeen significant digits identify a double exactly: a contrast of 1.0000000000000002 would
// print as 1 at the default precision and the message would seem to contradict itself.
[[noreturn]] void refuse(const char* field, double value, const char* rule) {
  std::ostringstream m;
  m.precision(17);
  m << "Grating: " << field << " " << value << " " << rule;
  throw Exception(typeid(Grating), "ARGUMENT ERROR", m.str());
}

// Runs ahead of the range checks, because NaN makes both v < 0 and v > 1 false and would otherwise
// pass as a contrast or frequency.
void finite(const char* field, double v) {
  if (!std::isfinite(v)) refuse(field, v, "is not a finite number");
}

void checkSize(double v) {
  finite("size", v);
  if (!(v > 0)) refuse("size", v, "is not above 0");
}
void checkFrequency(double v) {
  finite("frequency", v);
  if (v < 0) refuse("frequency", v, "is below 0");
}
void checkContrast(double v) {
  finite("contrast", v);
  if (v < 0 || v > 1) refuse("contrast", v, "is outside [0, 1]");
}
void checkSigma(double v) {
  finite("sigma", v);
  if (!(v > 0)) refuse("sigma", v, "is not above 0");
}
// Finite channels outside [0, 1] are accepted here; the result is clamped per pixel instead. Alpha
// is not looked at.
void checkMean(const Color& c) {
  finite("mean.r", c.r);
  finite("mean.g", c.g);
  finite("mean.b", c.b);
}
void checkMask(Grating::Mask m) {
  if (m != Grating::NONE && m != Grating::CIRCLE && m != Grating::GAUSS && m != Grating::RAISED_COSINE)
    refuse("mask", static_cast<double>(m), "is not a mask");
}
void checkProfile(Grating::Profile p) {
  if (p != Grating::SINE && p != Grating::SQUARE) refuse("profile", static_cast<double>(p), "is not a profile");
}

// Stops at the first bad field, in this order. Sigma must be above 0 even when the mask is one
// that does not use it.
void check(const Grating::Settings& s) {
  checkSize(s.size);
  checkFrequency(s.frequency);
  finite("orientation", s.orientation);
  finite("phase", s.phase);
  checkContrast(s.contrast);
  checkMean(s.mean);
  checkMask(s.mask);
  checkSigma(s.sigma);
  checkProfile(s.profile);
}

// The formula's mask at squared distance r2 from the centre.
double maskAt(const GratingPatch& p, double r2) {
  // The case numbers are the values of Grating::Mask cast to int in draw, so reordering that enum
  // would silently change the window chosen here.
  switch (p.mask) {
    case 1: return r2 <= p.radius * p.radius ? 1.0 : 0.0;
    case 2: return std::exp(-r2 / (2 * p.sigma * p.sigma));
    case 3: {
      const double r = std::sqrt(r2);
      if (r >= p.radius) return 0.0;
      // e runs from 0 at the ramp's inner edge to 1 at the rim. With radius 128 and sigma 32 the
      // ramp starts at 96; r = 112 gives e = 0.5 and a mask of 0.5. A sigma above the radius is
      // allowed, and then even the centre stays below 1.
      const double e = std::clamp((r - (p.radius - p.sigma)) / p.sigma, 0.0, 1.0);
      const double c = std::cos(kPi / 2 * e);
      return c * c;
    }
    default: return 1.0;
  }
}

uint8_t level(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

// The block's pixels computed here, in double precision: the path for drivers without
// GLSL, and where a calibration linearises colours as they are drawn (each pixel's colour
// goes through the calibration here, exact to the level). The buffer only grows, so a
// patch of a size drawn before allocates nothing.
void drawOnCpu(const GratingPatch& p) {
  static std::vector<uint8_t> pixels;
  // The patch's bounds are inclusive, hence the + 1.
  const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  uint8_t* out = pixels.data();
  const bool linearised = ColourCurve::active() != nullptr;
  for (int j = p.top; j <= p.bottom; ++j) {
    const double dy = j - p.cy;
    for (int i = p.left; i <= p.right; ++i, out += 4) {
      const double dx = i - p.cx;
      const double m = maskAt(p, dx * dx + dy * dy);
      if (m <= 0) {
        // The buffer still holds an earlier patch's bytes, so masked-out pixels must be written as
        // zeros, not just skipped. The loop header advances out, so continue keeps it in step.
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      const double t = p.frequency * (dx * p.cosine - dy * p.sine) + p.phase;
      // Whole cycles are taken off before the sine, leaving t within half a cycle of 0, where the
      // multiplication by 2 pi loses least: t = 3.75 becomes -0.25 and s is -1.
      double s = std::sin(2 * kPi * (t - std::floor(t + 0.5)));
      if (p.profile == 1) s = s > 0 ? 1.0 : s < 0 ? -1.0 : 0.0;
      // The factor lies between 0 and 2. A mean of 0.5 at full contrast just spans 0 to 1, while a
      // mean of 0.8 reaches 1.6 and is clipped.
      const double k = 1 + p.contrast * s;
      if (linearised) {
        out[0] = ColourCurve::level8(p.r * k, 0);
        out[1] = ColourCurve::level8(p.g * k, 1);
        out[2] = ColourCurve::level8(p.b * k, 2);
      } else {
        out[0] = level(p.r * k);
        out[1] = level(p.g * k);
        out[2] = level(p.b * k);
      }
      // The mask goes into alpha alone; colour is not premultiplied by it, and alpha bypasses the
      // calibration curve.
      out[3] = level(m);
    }
  }
  GratingProgram::drawPixels(p, pixels.data());
}

}  // namespace

Grating::Grating() = default;

// The check runs on the copy, and a throw here means no grating comes into being.
Grating::Grating(const Settings& s) : s_(s) { check(s_); }

// Checking before assigning is what leaves the old settings whole when a value is refused; the
// setters below keep the same order.
Grating& Grating::set(const Settings& s) {
  check(s);
  s_ = s;
  return *this;
}

Grating& Grating::setSize(double pixels) {
  checkSize(pixels);
  s_.size = pixels;
  return *this;
}

Grating& Grating::setFrequency(double cyclesPerPixel) {
  checkFrequency(cyclesPerPixel);
  s_.frequency = cyclesPerPixel;
  return *this;
}

Grating& Grating::setOrientation(double degrees) {
  finite("orientation", degrees);
  s_.orientation = degrees;
  return *this;
}

Grating& Grating::setPhase(double cycles) {
  finite("phase", cycles);
  s_.phase = cycles;
  return *this;
}

Grating& Grating::setContrast(double contrast) {
  checkContrast(contrast);
  s_.contrast = contrast;
  return *this;
}

Grating& Grating::setMean(const Color& mean) {
  checkMean(mean);
  s_.mean = mean;
  return *this;
}

Grating& Grating::setMask(Mask mask) {
  checkMask(mask);
  s_.mask = mask;
  return *this;
}

Grating& Grating::setSigma(double pixels) {
  checkSigma(pixels);
  s_.sigma = pixels;
  return *this;
}

Grating& Grating::setProfile(Profile profile) {
  checkProfile(profile);
  s_.profile = profile;
  return *this;
}

void Grating::draw(Canvas& c, Point centre) const {
  // Checked before the canvas is, so a bad centre throws even when there is nothing to draw on.
  finite("centre.x", centre.x);
  finite("centre.y", centre.y);
  if (!c.isCreated()) return;
  // The block of pixels the patch covers, cut to the canvas (in double, so that a centre
  // far off the canvas cannot overflow).
  const double half = s_.size / 2;
  // Both ends are inclusive. Size 5 at centre 100 gives ceil(97.5) = 98 to ceil(102.5) - 1 = 102,
  // five pixels.
  const double left = std::max(std::ceil(centre.x - half), 0.0);
  const double right = std::min(std::ceil(centre.x + half) - 1, c.getWidth() - 1.0);
  const double top = std::max(std::ceil(centre.y - half), 0.0);
  const double bottom = std::min(std::ceil(centre.y + half) - 1, c.getHeight() - 1.0);
  // Catches a patch wholly off the canvas, and one so small that it falls between pixel centres.
  // It must precede the casts, since an unclipped far end may not fit an int.
  if (right < left || bottom < top) return;
  GratingPatch p;
  p.left = static_cast<int>(left);
  p.right = static_cast<int>(right);
  p.top = static_cast<int>(top);
  p.bottom = static_cast<int>(bottom);
  // The centre stays unrounded, so a fractional position shifts carrier and mask by less than a
  // pixel.
  p.cx = centre.x;
  p.cy = centre.y;
  p.canvasHeight = c.getHeight();
  const double theta = s_.orientation * (kPi / 180);
  p.cosine = std::cos(theta);
  p.sine = std::sin(theta);
  p.frequency = s_.frequency;
  // Drops whole cycles, so a phase that has drifted to 1000.25 is passed as 0.25 and keeps its
  // fraction in single precision; -0.25 becomes 0.75.
  p.phase = s_.phase - std::floor(s_.phase);
  p.r = s_.mean.r;
  p.g = s_.mean.g;
  p.b = s_.mean.b;
  p.contrast = s_.contrast;
  p.mask = static_cast<int>(s_.mask);
  // Taken from the full size, not the clipped block, so a patch cut by the canvas edge keeps its
  // window.
  p.radius = half;
  p.sigma = s_.sigma;
  p.profile = static_cast<int>(s_.profile);
  GratingProgram& program = GratingProgram::of(c);
  // An active calibration forces the CPU path even where the shader is available.
  if (!ColourCurve::active() && program.available(c.openTime().ticks))
    program.draw(p);
  else
    drawOnCpu(p);
}

void Grating::draw(Point centre) const {
  finite("centre.x", centre.x);
  finite("centre.y", centre.y);
  if (Canvas* c = Display::target()) draw(*c, centre);
}

}  // namespace Oculomata
