// The canvas's luminance settings: output mode, calibration and the hardware gamma table.
#include <cmath>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/output_stage.h"
#include "core/exception.h"
#include "luminance/calibration.h"
#include "platform/canvas_properties.h"

namespace Oculomata {

namespace {
// Applies the luminance settings to stage_ and the platform side. Mode and calibration go into
// stage_ whether or not the canvas is open: an open one is rebuilt at once, a closed one when
// open() builds its stage. Gamma tables take another path: they are checked, resampled to the
// hardware's size and handed to api_, with no copy kept here.
[[noreturn]] void argumentError(const char* message) { throw Exception(typeid(Canvas), "ARGUMENT ERROR", message); }

// Entry i of n read at i·(m - 1)/(n - 1) of the m given, by straight lines.
std::vector<uint16_t> resampled(const std::vector<double>& given, size_t n) {
  std::vector<uint16_t> out(n);
  // At least 2 entries are needed, or m - 2 below would wrap around; loadGammaTable() checks this
  // first.
  const size_t m = given.size();
  for (size_t i = 0; i < n; ++i) {
    const double x = n > 1 ? static_cast<double>(i) * (m - 1) / (n - 1) : 0.0;
    // The cap serves the last entry: at i = n - 1, x is m - 1, so j becomes m - 2 and t is 1,
    // which gives the last value without reading past the end.
    const size_t j = std::min(static_cast<size_t>(x), m - 2);
    const double t = x - j;
    const double v = given[j] + t * (given[j + 1] - given[j]);
    out[i] = static_cast<uint16_t>(std::lround(std::min(1.0, std::max(0.0, v)) * 65535.0));
  }
  return out;
}
}  // namespace

void Canvas::setOutput(OutputMode mode) {
  if (mode < EIGHT_BIT || mode > COLOR_PLUS_PLUS) argumentError("Unknown output mode.");
  const OutputStage::Mode before = stage_.mode();
  // The number carries over unchanged, so both enums must number their modes alike.
  stage_.setMode(static_cast<OutputStage::Mode>(mode));
  if (!created_) return;
  if (mode == TEN_BIT && api_->bitsPerChannel() < 10) {
    stage_.setMode(before == OutputStage::TEN_BIT ? OutputStage::EIGHT_BIT : before);
    stage_.build(width_, height_);
    throw Exception(typeid(Canvas), "API Error",
                    "TEN_BIT output needs a canvas opened with a 10-bit visual: this one has " +
                        std::to_string(api_->bitsPerChannel()) +
                        " bits per channel. Call setOutput(Canvas::TEN_BIT) before opening the canvas.");
  }
  try {
    stage_.build(width_, height_);
  } catch (...) {
    // A failed build falls back to EIGHT_BIT and rebuilds before the exception goes on, so
    // output() then reports EIGHT_BIT.
    stage_.setMode(OutputStage::EIGHT_BIT);
    stage_.build(width_, height_);
    throw;
  }
}

Canvas::OutputMode Canvas::output() const { return static_cast<OutputMode>(stage_.mode()); }

void Canvas::setCalibration(const Calibration& c) {
  stage_.setCalibration(&c);
  if (created_) stage_.build(width_, height_);
}

void Canvas::clearCalibration() {
  stage_.setCalibration(nullptr);
  if (created_) stage_.build(width_, height_);
}

const Calibration* Canvas::calibration() const { return stage_.calibration(); }

std::vector<Color> Canvas::pseudoGrayLevels() const {
  std::vector<Color> out;
  for (const Encoders::Level& l : stage_.pseudoGrayLevels()) {
    Color c;
    c.r = l.code.r / 255.0;
    c.g = l.code.g / 255.0;
    c.b = l.code.b / 255.0;
    c.a = l.luminance;  // the level's calibrated luminance
    out.push_back(c);
  }
  return out;
}

int Canvas::gammaTableSize() const { return created_ ? api_->gammaSize() : 0; }

void Canvas::loadGammaTable(const std::vector<double>& r, const std::vector<double>& g, const std::vector<double>& b) {
  if (r.size() < 2 || r.size() != g.size() || r.size() != b.size())
    argumentError("A gamma table needs at least 2 entries, as many for each channel.");
  // The test is a negated range so that NaN, which fails both comparisons, is refused too.
  for (const auto* t : {&r, &g, &b})
    for (double v : *t)
      if (!(v >= 0 && v <= 1)) argumentError("Gamma table entries must lie in [0, 1].");
  const int n = gammaTableSize();
  if (n <= 0) throw Exception(typeid(Canvas), "API Error", "This display has no hardware gamma table.");
  const size_t size = static_cast<size_t>(n);
  if (!api_->setGamma(resampled(r, size), resampled(g, size), resampled(b, size)))
    throw Exception(typeid(Canvas), "API Error", "The display refused the gamma table.");
}

// Two points suffice: with 256 entries, entry 128 is read at 128/255 and becomes 32896 of 65535.
void Canvas::identityGammaTable() { loadGammaTable({0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}); }

void Canvas::readGammaTable(std::vector<double>& r, std::vector<double>& g, std::vector<double>& b) const {
  // Clearing comes before the check below, so a closed canvas or a failed read gives empty
  // vectors, not the caller's old contents.
  r.clear();
  g.clear();
  b.clear();
  std::vector<uint16_t> cr, cg, cb;
  if (!created_ || !api_->readGamma(cr, cg, cb)) return;
  for (uint16_t v : cr) r.push_back(v / 65535.0);
  for (uint16_t v : cg) g.push_back(v / 65535.0);
  for (uint16_t v : cb) b.push_back(v / 65535.0);
}

}  // namespace Oculomata
