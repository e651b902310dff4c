// The canvas's luminance output: colours linearised through a calibration, the precision
// encoders read back bit for bit from what the flip hands to the display, the overlays
// left unencoded, and the hardware gamma table.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <string>

#include "canvas/overlays.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "luminance/calibration.h"
#include "luminance/encoders.h"
#include "output_readback.h"
#include "stimuli/grating.h"

using namespace Oculomata;
using CanvasTest::flipAndRead;

namespace {

class LuminanceOutput : public CanvasFixture {
protected:
  // canvas is a static member (the captureless lambdas below reach it), so what a test sets on it
  // outlives that test. Calibration, output and console overlay therefore go back to plain here,
  // which also runs after a failed ASSERT.
  void TearDown() override {
    canvas->clearCalibration();
    canvas->setOutput(Canvas::EIGHT_BIT);
    Overlays::fill(Overlays::CONSOLE, nullptr);
  }
};

// Each gun has numbers of its own, so a channel sent through another's curve would miss its
// expected level.
Calibration gammaModel() { return Calibration::model({{{0.3, 5.0, 2.2}, {0.3, 9.0, 2.4}, {0.3, 2.5, 1.9}}}); }

Calibration measured() {
  return Calibration::measured({0, 0.2, 0.5, 0.8, 1}, {{{0.3, 1.0, 6, 18, 30}, {0.3, 3, 20, 60, 90}, {0.3, 0.6, 2, 6, 9}}});
}

// The nearest 8-bit code, halves going up: 0.5 gives 127.5 and so 128.
int level8(double level) { return static_cast<int>(std::lround(level * 255.0)); }

}  // namespace

// The expected codes come from the calibration's own fraction(), so the test covers the path from
// colour to window and not the calibration's arithmetic.
TEST_F(LuminanceOutput, ARectangleShowsAtTheLevelTheCalibrationGives) {
  struct Case {
    const char* name;
    Calibration calibration;
  };
  const Case cases[] = {{"model", gammaModel()}, {"measured", measured()}};
  for (const Case& c : cases) {
    canvas->setCalibration(c.calibration);
    for (double f : {0.5, 0.25, 0.7, 0.0, 1.0}) {
      canvas->clear(Color::black, Canvas::BACK);
      canvas->rect(Rectangle(100, 100, 199, 149), Color(f, f, f));
      // Canvas row 120 alone is read, and it becomes row 0 of out. It crosses the rectangle at x =
      // 150 and the cleared background at x = 50.
      const CanvasTest::Output out = flipAndRead(*canvas, 120, 1);
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(f));
      EXPECT_EQ(out.at(out.r, 150, 0), level8(c.calibration.fraction(f, Calibration::RED)));
      EXPECT_EQ(out.at(out.g, 150, 0), level8(c.calibration.fraction(f, Calibration::GREEN)));
      EXPECT_EQ(out.at(out.b, 150, 0), level8(c.calibration.fraction(f, Calibration::BLUE)));
      EXPECT_EQ(out.at(out.r, 50, 0), 0);  // black stays black
    }
  }
  // Off again: levels as given.
  canvas->clearCalibration();
  canvas->clear(Color::black, Canvas::BACK);
  canvas->rect(Rectangle(100, 100, 199, 149), Color(0.5, 0.5, 0.5));
  const CanvasTest::Output out = flipAndRead(*canvas, 120, 1);
  EXPECT_NEAR(out.at(out.r, 150, 0), 128, 1);
}

// In 8-bit output the colours are linearised as they are drawn, straight into the window:
// every way a colour reaches the renderer shows it at the calibration's level.
TEST_F(LuminanceOutput, EveryWayOfDrawingAColourShowsItsCalibratedLevel) {
  const Calibration c = gammaModel();
  canvas->setCalibration(c);
  const double f = 0.3;
  const Color colour(f, 0.6, 0.9);
  struct Case {
    const char* name;
    void (*draw)(const Color& colour);
  };
  // Each entry has to cover pixel (150, 120), the one read back. The lambdas capture nothing,
  // which lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"clear", [](const Color& k) { canvas->clear(k, Canvas::BACK); }},
      {"rect", [](const Color& k) { canvas->rect(Rectangle(100, 100, 199, 149), k); }},
      {"rects of colours", [](const Color& k) { canvas->rects({Rectangle(140, 110, 160, 130)}, std::vector<Color>{k}); }},
      {"dots", [](const Color& k) { canvas->dots({Point(150, 120)}, 12, k); }},
      {"pixel", [](const Color& k) { canvas->pix(150, 120, k); }},
      {"grating of no contrast", [](const Color& k) {
         Grating().setSize(40).setContrast(0).setMean(k).draw(*canvas, Point(150, 120));
       }},
  };
  for (const Case& way : cases) {
    SCOPED_TRACE(way.name);
    canvas->clear(Color::black, Canvas::BACK);
    way.draw(colour);
    const CanvasTest::Output out = flipAndRead(*canvas, 120, 1);
    EXPECT_EQ(out.at(out.r, 150, 0), level8(c.fraction(colour.r, Calibration::RED)));
    EXPECT_EQ(out.at(out.g, 150, 0), level8(c.fraction(colour.g, Calibration::GREEN)));
    EXPECT_EQ(out.at(out.b, 150, 0), level8(c.fraction(colour.b, Calibration::BLUE)));
  }
  // A square-wave grating takes the levels of mean·(1 - contrast) and mean·(1 + contrast)
  // alone (the mean itself where the carrier crosses 0 on a pixel's centre).
  canvas->clear(Color::black, Canvas::BACK);
  Grating().setSize(64).setFrequency(0.1).setContrast(0.5).setMean(Color(0.4)).setProfile(Grating::SQUARE).draw(
      *canvas, Point(150, 120));
  const CanvasTest::Output out = flipAndRead(*canvas, 120, 1);
  // 0.4 · 0.5 = 0.2 and 0.4 · 1.5 = 0.6. The expected level is the calibration's for the modulated
  // colour, not a modulation of the calibrated mean.
  const int low = level8(c.fraction(0.2, Calibration::GREEN)), high = level8(c.fraction(0.6, Calibration::GREEN));
  const int mean = level8(c.fraction(0.4, Calibration::GREEN));
  int lows = 0, highs = 0, others = 0;
  // Columns 130 to 169 lie inside the 64-wide grating centred on 150, so the black around it is
  // not counted among the others.
  for (int x = 130; x < 170; ++x) {
    const int v = out.at(out.g, x, 0);
    lows += v == low;
    highs += v == high;
    others += v != low && v != high && v != mean;
  }
  // Without these two counts a flat field at the mean would pass, since the mean is not counted
  // among the others.
  EXPECT_GT(lows, 10);
  EXPECT_GT(highs, 10);
  EXPECT_EQ(others, 0);
}

// Pseudo-grey luminances between two neighbouring levels show as the nearer, across the
// whole table (the pass finds the pair from bins over the luminance).
TEST_F(LuminanceOutput, PseudoGrayShowsTheNearerLevelBetweenTwo) {
  const Calibration c = measured();
  canvas->setCalibration(c);
  canvas->setOutput(Canvas::PSEUDO_GRAY);
  const std::vector<Encoders::Level> table = Encoders::pseudoGrayTable(c);
  const double L0 = table.front().luminance, range = table.back().luminance - L0;
  const int w = canvas->getWidth();
  canvas->clear(Color::black, Canvas::BACK);
  std::vector<size_t> want;
  // Each third pair of neighbours is tried at 30 and 70 per cent of the way up, clear of the tie
  // in the middle. The bound on i + 1 keeps the upper neighbour inside the table.
  for (size_t i = 0; i + 1 < table.size(); i += 3)
    for (double t : {0.3, 0.7}) {
      const double L = (1 - t) * table[i].luminance + t * table[i + 1].luminance;
      const size_t k = want.size();
      // The points fill canvas rows from 400 down: with w = 1024, point 1030 goes to x = 6, y =
      // 401. The reading loop below repeats the same division.
      canvas->pix(static_cast<double>(k % w), static_cast<double>(400 + k / w), Color((L - L0) / range));
      want.push_back(Encoders::nearestLevel(table, L));
      // Checks nearestLevel itself before it serves as the expectation: t = 0.3 must give the
      // lower level i, t = 0.7 the upper.
      ASSERT_EQ(want.back(), t < 0.5 ? i : i + 1);
    }
  // Rounds up, so a partly filled last row is read too: 1025 points at w = 1024 need 2 rows.
  const int rows = static_cast<int>((want.size() + w - 1) / w);
  const CanvasTest::Output out = flipAndRead(*canvas, 400, rows);
  int wrong = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    const Encoders::Code& code = table[want[k]].code;
    const int x = static_cast<int>(k % w), row = static_cast<int>(k / w);
    if (out.at(out.r, x, row) != code.r || out.at(out.g, x, row) != code.g || out.at(out.b, x, row) != code.b) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(LuminanceOutput, OverlaysAreNotLinearisedOrEncoded) {
  // The square covers (20, 20), the pixel read after all three flips. The test draws nothing else
  // there after each clear, so what shows is the overlay's.
  Overlays::fill(Overlays::CONSOLE, [] { canvas->rect(Rectangle(10, 10, 29, 29), Color(0.5, 0.5, 0.5)); });
  canvas->clear(Color::black, Canvas::BACK);
  CanvasTest::Output out = flipAndRead(*canvas, 20, 1);
  const int plain = out.at(out.r, 20, 0);  // the driver's own rounding of 0.5
  // A guard: had the overlay drawn nothing, plain would be 0 and the comparison under the
  // calibration would hold for no reason.
  ASSERT_NEAR(plain, 128, 1);
  canvas->setCalibration(gammaModel());
  canvas->clear(Color::black, Canvas::BACK);
  out = flipAndRead(*canvas, 20, 1);
  EXPECT_EQ(out.at(out.r, 20, 0), plain);
  EXPECT_EQ(out.at(out.g, 20, 0), plain);
  canvas->clearCalibration();
  canvas->setOutput(Canvas::MONO_PLUS_PLUS);
  canvas->clear(Color::black, Canvas::BACK);
  out = flipAndRead(*canvas, 20, 1);
  // Mono++: the overlay writes its blue, the overlay index, over an encoded 0.
  EXPECT_EQ(out.at(out.r, 20, 0), 0);
  EXPECT_EQ(out.at(out.g, 20, 0), 0);
  EXPECT_EQ(out.at(out.b, 20, 0), plain);
}

TEST_F(LuminanceOutput, MonoPlusPlusWritesEachSixteenBitCodeExactly) {
  // Both ends of the range, and places where the low byte carries into the high one, such as 255
  // to 256 and 65279 (0xFEFF) to 65280 (0xFF00).
  const int codes[] = {0, 1, 2, 255, 256, 257, 4095, 12345, 32767, 32768, 40000, 65279, 65280, 65534, 65535};
  canvas->setOutput(Canvas::MONO_PLUS_PLUS);
  canvas->clear(Color::black, Canvas::BACK);
  int x = 0;
  // One code per pixel from x = 0. An 8-bit step on the way would merge neighbours such as 256 and
  // 257.
  for (int code : codes) canvas->pix(x++, 300, Color(code / 65535.0));
  const CanvasTest::Output out = flipAndRead(*canvas, 300, 1);
  x = 0;
  for (int code : codes) {
    const Encoders::Code want = Encoders::monoPlusPlus(static_cast<uint16_t>(code));
    EXPECT_EQ(out.at(out.r, x, 0), want.r) << code;
    EXPECT_EQ(out.at(out.g, x, 0), want.g) << code;
    EXPECT_EQ(out.at(out.b, x, 0), 0) << code;
    ++x;
  }
}

TEST_F(LuminanceOutput, ColorPlusPlusPutsEachStimulusPixelOnTwoOutputPixels) {
  const int codes[][3] = {{0, 65535, 1}, {256, 255, 32768}, {12345, 54321, 65534}, {1, 2, 3}};
  canvas->setOutput(Canvas::COLOR_PLUS_PLUS);
  canvas->clear(Color::black, Canvas::BACK);
  int x = 0;
  // Stimulus pixel x comes out at 2x and 2x + 1, so the fourth colour, drawn at x = 3, is read at
  // 6 and 7.
  for (const auto& c : codes) canvas->pix(x++, 310, Color(c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0));
  const CanvasTest::Output out = flipAndRead(*canvas, 310, 1);
  x = 0;
  for (const auto& c : codes) {
    Encoders::Code first, second;
    Encoders::colorPlusPlus(static_cast<uint16_t>(c[0]), static_cast<uint16_t>(c[1]), static_cast<uint16_t>(c[2]),
                            first, second);
    EXPECT_EQ(out.at(out.r, 2 * x, 0), first.r);
    EXPECT_EQ(out.at(out.g, 2 * x, 0), first.g);
    EXPECT_EQ(out.at(out.b, 2 * x, 0), first.b);
    EXPECT_EQ(out.at(out.r, 2 * x + 1, 0), second.r);
    EXPECT_EQ(out.at(out.g, 2 * x + 1, 0), second.g);
    EXPECT_EQ(out.at(out.b, 2 * x + 1, 0), second.b);
    ++x;
  }
}

TEST_F(LuminanceOutput, PseudoGrayShowsEveryLevelOfItsTableBitForBit) {
  const Calibration c = Calibration::model({{{0.2, 0.2126 * 100, 2.2}, {0.2, 0.7152 * 100, 2.2}, {0.2, 0.0722 * 100, 2.2}}});
  const std::vector<Encoders::Level> table = Encoders::pseudoGrayTable(c);
  ASSERT_GE(table.size(), 1786u);
  for (size_t i = 1; i < table.size(); ++i) ASSERT_GT(table[i].luminance, table[i - 1].luminance);
  canvas->setCalibration(c);
  canvas->setOutput(Canvas::PSEUDO_GRAY);
  ASSERT_EQ(canvas->pseudoGrayLevels().size(), table.size());
  canvas->clear(Color::black, Canvas::BACK);
  const double L0 = table.front().luminance, range = table.back().luminance - L0;
  const int w = canvas->getWidth();
  for (size_t i = 0; i < table.size(); ++i) {
    // The first entry becomes 0 and the last 1. The output has to turn f back into the luminance
    // and find this very entry.
    const double f = (table[i].luminance - L0) / range;
    canvas->pix(static_cast<double>(i % w), static_cast<double>(400 + i / w), Color(f));
  }
  const int rows = static_cast<int>((table.size() + w - 1) / w);
  const CanvasTest::Output out = flipAndRead(*canvas, 400, rows);
  int wrong = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const int x = static_cast<int>(i % w), row = static_cast<int>(i / w);
    if (out.at(out.r, x, row) != table[i].code.r || out.at(out.g, x, row) != table[i].code.g ||
        out.at(out.b, x, row) != table[i].code.b)
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // A luminance between two levels shows as the nearer one.
  EXPECT_EQ(Encoders::nearestLevel(table, 0.75 * table[10].luminance + 0.25 * table[11].luminance), 10u);
}

TEST_F(LuminanceOutput, TenBitOnAnEightBitCanvasSaysWhatItHas) {
  try {
    canvas->setOutput(Canvas::TEN_BIT);
    // FAIL returns from the test and throws nothing, so the catch below sees only what setOutput
    // threw.
    FAIL() << "accepted";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find("8 bits per channel"), std::string::npos) << e.message();
  }
  EXPECT_EQ(canvas->output(), Canvas::EIGHT_BIT);
  // This canvas has no window yet, so the request itself is accepted, and the depth is found
  // wanting only when set tries to open one.
  Canvas other;
  other.setOutput(Canvas::TEN_BIT);
  try {
    other.set(Canvas::FULLSCREEN);
    FAIL() << "opened";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find("depth 24 (8 bits per channel)"), std::string::npos) << e.message();
  }
  EXPECT_FALSE(other.isCreated());
  // The fixture's canvas draws on.
  canvas->clear(Color::black, Canvas::BACK);
  canvas->rect(Rectangle(0, 0, 9, 9), Color::white);
  EXPECT_EQ(flipAndRead(*canvas, 5, 1).r[5], 255);
}

namespace {
// The first showing CRTC's table on a connection of the test's own.
std::vector<unsigned short> serverGammaRed() {
  std::vector<unsigned short> red;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return red;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  for (int i = 0; res && i < res->ncrtc && red.empty(); ++i) {
    XRRCrtcGamma* g = XRRGetCrtcGamma(d, res->crtcs[i]);
    // Copied before XRRFreeGamma, which frees the arrays along with g.
    if (g && g->size > 0) red.assign(g->red, g->red + g->size);
    if (g) XRRFreeGamma(g);
  }
  if (res) XRRFreeScreenResources(res);
  XCloseDisplay(d);
  return red;
}
}  // namespace

TEST_F(LuminanceOutput, GammaTablesLoadAtTheOutputsSizeAndReadBack) {
  const std::vector<unsigned short> original = serverGammaRed();
  ASSERT_FALSE(original.empty());
  EXPECT_EQ(canvas->gammaTableSize(), static_cast<int>(original.size()));  // Xvfb: 256
  const size_t n = original.size();
  std::vector<double> r(n), g(n), b(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / (n - 1);
    // Three different curves, one of them falling, so swapped or reversed channels cannot pass.
    r[i] = x * x;
    g[i] = std::sqrt(x);
    b[i] = 1 - x;
  }
  canvas->loadGammaTable(r, g, b);
  std::vector<double> rr, gg, bb;
  canvas->readGammaTable(rr, gg, bb);
  ASSERT_EQ(rr.size(), n);
  for (size_t i = 0; i < n; ++i) {
    // Half a step of 16 bits, the most that rounding to the server's entries can cost.
    EXPECT_NEAR(rr[i], r[i], 0.5 / 65535);
    EXPECT_NEAR(gg[i], g[i], 0.5 / 65535);
    EXPECT_NEAR(bb[i], b[i], 0.5 / 65535);
  }
  // Asks the server itself, so a canvas that only remembered its table would fail. With 256
  // entries, entry 128 is (128 / 255)² · 65535 = 16512.502, stored as 16513.
  EXPECT_EQ(serverGammaRed()[n / 2], static_cast<unsigned short>(std::lround(r[n / 2] * 65535)));
  // A table of another size is resampled by straight lines: two entries give the identity.
  canvas->identityGammaTable();
  canvas->readGammaTable(rr, gg, bb);
  // With 256 entries the step is 65535 / 255 = 257, so entry i is 257 · i.
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(std::lround(rr[i] * 65535), std::lround(i * 65535.0 / (n - 1)));
  canvas->loadGammaTable({0, 0.5, 1}, {0, 0.5, 1}, {1, 0.5, 0});
  canvas->readGammaTable(rr, gg, bb);
  EXPECT_EQ(std::lround(bb[0] * 65535), 65535);
  EXPECT_EQ(std::lround(bb[n - 1] * 65535), 0);
  // A single entry leaves no line to draw. The next two calls must fail for a blue table longer
  // than the others and for a value above 1.
  EXPECT_THROW(canvas->loadGammaTable({0}, {0}, {0}), Exception);
  EXPECT_THROW(canvas->loadGammaTable({0, 1}, {0, 1}, {0, 1, 1}), Exception);
  EXPECT_THROW(canvas->loadGammaTable({0, 2}, {0, 1}, {0, 1}), Exception);
}
