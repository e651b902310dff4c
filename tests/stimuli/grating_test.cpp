// Gratings read back pixel by pixel against their written formula, on the renderer's
// program and on the CPU path that stands in where the driver has no GLSL; the GL state
// they leave; their bad input.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "canvas/grating_program.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "stimuli/grating.h"

using namespace Oculomata;
using CanvasTest::RGB;
using CanvasTest::Snapshot;

namespace {

// The canvas size in pixels, used to clip the read-back loops: columns run 0 to 1023 and rows 0 to
// 767.
const int W = 1024, H = 768;

// One drawing to check: a grating, where it goes and the colour the canvas is cleared to first.
// The background is kept with the case because a partly transparent mask mixes it into the
// expected pixels.
struct Case {
  const char* name;
  Grating::Settings s;
  Point centre;
  Color background;
};

// Fills every field so that a case fits on one line. Sigma is the Gaussian's deviation or the
// width of the raised cosine's ramp; expected() ignores it for NONE and CIRCLE, so those cases can
// leave the default.
Grating::Settings settings(double size, double frequency, double orientation, double phase, double contrast,
                           Grating::Mask mask, double sigma = 32, Grating::Profile profile = Grating::SINE,
                           Color mean = Color(0.5, 0.5, 0.5)) {
  Grating::Settings s;
  s.size = size;
  s.frequency = frequency;
  s.orientation = orientation;
  s.phase = phase;
  s.contrast = contrast;
  s.mask = mask;
  s.sigma = sigma;
  s.profile = profile;
  s.mean = mean;
  return s;
}

const Color grey(0.5, 0.5, 0.5);
// A whole-pixel centre: a patch of size 256 here covers columns 384 to 639, exactly 256 of them.
const Point mid(512, 384);

std::vector<Case> cases() {
  using G = Grating;
  // The cases with odd sizes and centres test which pixels belong to the patch. Size 101 at x
  // 300.25 reaches from 249.75 to just under 350.75, so columns 250 to 350 are in, 101 pixels. The
  // last two cases hang over an edge of the canvas, where only the part on it can be compared.
  return {
      {"0 deg sine, no mask", settings(256, 0.05, 0, 0, 1, G::NONE), mid, grey},
      {"45 deg, phase 0.25, circle", settings(256, 0.1, 45, 0.25, 0.5, G::CIRCLE), mid, grey},
      {"90 deg, phase 0.25, Gaussian", settings(256, 0.03, 90, 0.25, 0.8, G::GAUSS, 32), mid, grey},
      {"137 deg, raised cosine", settings(200, 0.07, 137, 0.6, 1, G::RAISED_COSINE, 20), mid, grey},
      {"137 deg Gabor, odd size, fractional centre, colour over black",
       settings(101, 0.2, 137, -1.3, 0.3, G::GAUSS, 10, G::SINE, Color(0.3, 0.6, 0.45)), Point(300.25, 200.75),
       Color::black},
      {"45 deg square wave, phase 0.25, circle", settings(180, 0.04, 45, 0.25, 1, G::CIRCLE, 32, G::SQUARE), mid, grey},
      {"90 deg square wave, no mask", settings(64, 0.125, 90, 0, 0.5, G::NONE, 32, G::SQUARE), mid, grey},
      {"frequency 0: the mean alone", settings(64, 0, 30, 0.25, 1, G::NONE), mid, Color::black},
      {"contrast 0 over white", settings(64, 0.05, 0, 0, 0, G::GAUSS, 12, G::SINE, Color(0.2, 0.4, 0.8)), mid,
       Color::white},
      {"a bright mean: clamped at 1", settings(128, 0.05, 20, 0.1, 1, G::NONE, 32, G::SINE, Color(0.8, 0.8, 0.8)),
       mid, grey},
      {"a large phase", settings(128, 0.05, 0, 1e6 + 0.25, 1, G::GAUSS, 24), mid, grey},
      {"a ramp wider than the radius", settings(100, 0.05, 60, 0, 1, G::RAISED_COSINE, 80), mid, grey},
      {"over the bottom-left corner", settings(128, 0.06, 30, 0.4, 0.9, G::GAUSS, 40), Point(10, 760), grey},
      {"over the right edge", settings(256, 0.02, 137, 0.25, 1, G::CIRCLE), Point(1020.5, 100), grey},
  };
}

// The formula in double precision: the expected 8-bit level of each channel of pixel
// (i, j), or -1 where a square wave's zero crossing is too close to tell the sign.
struct Expected {
  int c[3];
};

// Works out one pixel alone, from the settings and the background, in the order patch bounds,
// carrier, mask, clamp, mix and rounding. It calls nothing of Grating's drawing code, so an error
// there cannot hide in the expected value too.
Expected expected(const Case& k, int i, int j) {
  const Grating::Settings& s = k.s;
  // The formula is sampled at the pixel's own indices, with no half-pixel offset: the carrier's
  // argument is the bare phase where (i, j) equals the centre.
  const double dx = i - k.centre.x, dy = j - k.centre.y, r2 = dx * dx + dy * dy, R = s.size / 2;
  // The square is half open, the low edge in and the high edge out, so a whole size gives that
  // many pixels a side wherever the centre falls.
  const bool inside = dx >= -R && dx < R && dy >= -R && dy < R;
  // The frame under the patch holds the background at 8 bits.
  const double bg[3] = {std::lround(k.background.r * 255) / 255.0, std::lround(k.background.g * 255) / 255.0,
                        std::lround(k.background.b * 255) / 255.0};
  Expected e;
  // Outside the square the background must be untouched, whatever the mask.
  if (!inside) {
    for (int n = 0; n < 3; ++n) e.c[n] = static_cast<int>(std::lround(bg[n] * 255));
    return e;
  }
  const double th = s.orientation * M_PI / 180;
  // The distance along the direction in which the phase advances. At 0 degrees it is dx; at 90
  // degrees it is -dy, so the phase grows towards smaller j.
  const double u = dx * std::cos(th) - dy * std::sin(th);
  // Phase counts cycles, not radians: 0.25 gives sin(pi/2) = 1 at the centre. At frequency 0 that
  // value holds over the whole patch, so a mean of 0.5 at contrast 1 and phase 0.25 is expected at
  // 255.
  double carrier = std::sin(2 * M_PI * (s.frequency * u + s.phase));
  bool unsure = false;
  if (s.profile == Grating::SQUARE) {
    // Near a zero crossing the sign depends on rounding error. The 90 degree square wave of
    // frequency 0.125 and phase 0 crosses zero every fourth row, right on the pixels, and there
    // either sign must be accepted.
    unsure = std::fabs(carrier) < 1e-3;
    carrier = carrier > 0 ? 1 : carrier < 0 ? -1 : 0;
  }
  double m = 1;
  const double r = std::sqrt(r2);
  switch (s.mask) {
    case Grating::CIRCLE: m = r2 <= R * R ? 1 : 0; break;
    // The Gaussian is cut only by the square. With size 256 and sigma 32 the middle of an edge is
    // 4 sigma out, where the mask is exp(-8), about 0.0003.
    case Grating::GAUSS: m = std::exp(-r2 / (2 * s.sigma * s.sigma)); break;
    case Grating::RAISED_COSINE:
      // Full inside R - sigma, zero from R outwards, a squared cosine between. When the ramp is
      // wider than the radius the flat part vanishes: with R 50 and sigma 80 the centre itself is
      // on the ramp, at cos(33.75 degrees) squared, about 0.69.
      m = r <= R - s.sigma ? 1 : r >= R ? 0 : std::pow(std::cos(M_PI / 2 * (r - R + s.sigma) / s.sigma), 2);
      break;
    case Grating::NONE: break;
  }
  const double mean[3] = {s.mean.r, s.mean.g, s.mean.b};
  for (int n = 0; n < 3; ++n) {
    // Clamped before the mask mixes it with the background; the order shows in the result. A mean
    // of 0.8 with the carrier at 1 and contrast 1 gives 1.6, held to 1; at mask 0.5 over grey that
    // makes 0.75, where mixing first would give 1.05 and so full white.
    const double c = std::min(1.0, std::max(0.0, mean[n] * (1 + s.contrast * carrier)));
    e.c[n] = unsure ? -1 : static_cast<int>(std::lround((m * c + (1 - m) * bg[n]) * 255));
  }
  return e;
}

// The pixels of the patch's block and three pixels around it that are more than one level
// from the formula, as text (empty when none are).
std::string mismatches(const Case& k, const Snapshot& got) {
  // The three extra pixels around the block catch a patch drawn too large or shifted. Size 256 at
  // column 512 is scanned from 381 to 643, and the limits are then held to the canvas.
  const double R = k.s.size / 2;
  std::string out;
  int n = 0;
  for (int j = std::max(0, int(k.centre.y - R) - 3); j <= std::min(H - 1, int(k.centre.y + R) + 3); ++j)
    for (int i = std::max(0, int(k.centre.x - R) - 3); i <= std::min(W - 1, int(k.centre.x + R) + 3); ++i) {
      const Expected e = expected(k, i, j);
      const RGB p = got.at(i, j);
      const int have[3] = {p.r, p.g, p.b};
      bool bad = false;
      // One level is allowed for rounding in the renderer. A negative expectation skips that
      // channel.
      for (int c = 0; c < 3; ++c) bad = bad || (e.c[c] >= 0 && std::abs(have[c] - e.c[c]) > 1);
      // Each bad pixel is counted, but only the first six are written out, to keep a failure
      // readable.
      if (bad && n++ < 6)
        out += "(" + std::to_string(i) + "," + std::to_string(j) + ": " + std::to_string(p.r) + " " +
               std::to_string(p.g) + " " + std::to_string(p.b) + " for " + std::to_string(e.c[0]) + " " +
               std::to_string(e.c[1]) + " " + std::to_string(e.c[2]) + ") ";
    }
  return n ? std::to_string(n) + " pixels off: " + out : "";
}

// Adds to the canvas fixture a way to run the same checks on both drawing paths.
class GratingTest : public CanvasFixture {
protected:
  // The switch is static and outlives the test. An assertion that fails in onBothPaths() returns
  // before the switch is set back, and later tests would then run on the CPU path unnoticed.
  void TearDown() override { GratingProgram::allowProgram(true); }
  // Runs body once on the renderer's program and once on the CPU path.
  void onBothPaths(const std::function<void(const char*)>& body) {
    // A failed ASSERT leaves only this helper, not the test that called it, so body does not run
    // but the rest of the test does.
    ASSERT_TRUE(GratingProgram::of(*canvas).available(canvas->openTime().ticks))
        << "this renderer has GLSL 1.20: the program must be there";
    body("program");
    GratingProgram::allowProgram(false);
    // Without this check a switch that did nothing would let body pass twice on the program, with
    // the CPU path never tried.
    ASSERT_FALSE(GratingProgram::of(*canvas).available(canvas->openTime().ticks));
    body("CPU");
    GratingProgram::allowProgram(true);
  }
};

}  // namespace

TEST_F(GratingTest, PixelsFollowTheFormulaWithinOneLevel) {
  onBothPaths([&](const char* path) {
    for (const Case& k : cases()) {
      // The clear comes before each drawing because expected() mixes this background in, and
      // because the previous case's patch is still in the buffer.
      canvas->clear(k.background, Canvas::BACK);
      Grating(k.s).draw(*canvas, k.centre);
      EXPECT_EQ(mismatches(k, back()), "") << path << ": " << k.name;
    }
  });
}

// The setters change the next drawing, exactly as a grating made with the new settings.
TEST_F(GratingTest, SettersChainAndChangeTheNextDrawing) {
  // Made once, outside both runs, so the same object must draw correctly after the path has been
  // switched under it.
  Grating g;
  g.setSize(120).setFrequency(0.08).setOrientation(137).setPhase(0.25).setContrast(0.7).setMean(Color(0.4))
      .setMask(Grating::RAISED_COSINE).setSigma(15).setProfile(Grating::SINE);
  // The numbers are written out again rather than taken from g.settings(), so a setter that stored
  // a wrong value shows up as wrong pixels.
  const Case k{"set", settings(120, 0.08, 137, 0.25, 0.7, Grating::RAISED_COSINE, 15, Grating::SINE, Color(0.4)),
               Point(400, 300), Color(0.4)};
  EXPECT_EQ(g.settings().sigma, 15);
  onBothPaths([&](const char* path) {
    canvas->clear(k.background, Canvas::BACK);
    g.draw(*canvas, k.centre);
    EXPECT_EQ(mismatches(k, back()), "") << path;
  });
}

// Whatever the caller left (no blending, another blend function, an alpha test, a program
// of its own, texturing, a pixel zoom, a buffer bound for pixels), the patch is drawn
// blended by its mask, and the state is as it was.
TEST_F(GratingTest, DrawingLeavesTheRendererStateAsItFoundIt) {
  // Each piece of state is read as a double so that one loop can compare them all. The colour
  // probe folds two components into one number: red 0.25 and alpha 0.5 read as 0.25 + 2 * 0.5 =
  // 1.25.
  struct Probe {
    const char* name;
    std::function<double()> read;
  } probes[] = {
      {"program", [] { GLint v; glGetIntegerv(GL_CURRENT_PROGRAM, &v); return double(v); }},
      {"blending", [] { return double(glIsEnabled(GL_BLEND)); }},
      {"blend source", [] { GLint v; glGetIntegerv(GL_BLEND_SRC, &v); return double(v); }},
      {"blend destination", [] { GLint v; glGetIntegerv(GL_BLEND_DST, &v); return double(v); }},
      {"alpha test", [] { return double(glIsEnabled(GL_ALPHA_TEST)); }},
      {"alpha function", [] { GLint v; glGetIntegerv(GL_ALPHA_TEST_FUNC, &v); return double(v); }},
      {"texturing", [] { return double(glIsEnabled(GL_TEXTURE_2D)); }},
      {"texture", [] { GLint v; glGetIntegerv(GL_TEXTURE_BINDING_2D, &v); return double(v); }},
      {"vertex array", [] { return double(glIsEnabled(GL_VERTEX_ARRAY)); }},
      {"colour array", [] { return double(glIsEnabled(GL_COLOR_ARRAY)); }},
      {"array buffer", [] { GLint v; glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &v); return double(v); }},
      {"unpack buffer", [] { GLint v; glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &v); return double(v); }},
      {"unpack alignment", [] { GLint v; glGetIntegerv(GL_UNPACK_ALIGNMENT, &v); return double(v); }},
      {"unpack row length", [] { GLint v; glGetIntegerv(GL_UNPACK_ROW_LENGTH, &v); return double(v); }},
      {"pixel zoom y", [] { GLfloat v; glGetFloatv(GL_ZOOM_Y, &v); return double(v); }},
      {"current colour", [] { GLfloat v[4]; glGetFloatv(GL_CURRENT_COLOR, v); return double(v[0] + 2 * v[3]); }},
      {"raster x", [] { GLfloat v[4]; glGetFloatv(GL_CURRENT_RASTER_POSITION, v); return double(v[0]); }},
      {"matrix mode", [] { GLint v; glGetIntegerv(GL_MATRIX_MODE, &v); return double(v); }},
  };
  // A program of the caller's own: a fragment shader that draws nothing but red.
  const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
  // If the caller's program stayed in use during the drawing, the patch would come out red and
  // fail the pixel check.
  const char* red = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
  glShaderSource(fs, 1, &red, nullptr);
  glCompileShader(fs);
  const GLuint own = glCreateProgram();
  glAttachShader(own, fs);
  glLinkProgram(own);
  GLuint texture = 0, buffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenBuffers(1, &buffer);
  // While a buffer is bound here, GL takes a pixel pointer as an offset into it. Its 64 bytes are
  // far fewer than a 128 by 128 patch needs, so pixels sent without unbinding it cannot arrive.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 64, nullptr, GL_STATIC_DRAW);

  const Case k{"Gabor", settings(128, 0.05, 45, 0.25, 1, Grating::GAUSS, 20), mid, grey};
  onBothPaths([&](const char* path) {
    canvas->clear(grey, Canvas::BACK);
    glUseProgram(own);
    // From here to the raster position, values are chosen away from GL's defaults, such as row
    // length 7 instead of 0. A drawing that reset state to the defaults, instead of putting back
    // what it found, fails too.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glAlphaFunc(GL_GREATER, 0.9f);
    glEnable(GL_TEXTURE_2D);
    glPixelZoom(2, 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    glRasterPos2d(33, 44);
    std::vector<double> before;
    // Read only after all the state is set; the same probes are read again straight after the
    // drawing, before anything below changes them.
    for (const Probe& p : probes) before.push_back(p.read());
    Grating(k.s).draw(*canvas, k.centre);
    for (std::size_t n = 0; n < before.size(); ++n) EXPECT_EQ(probes[n].read(), before[n]) << path << ": " << probes[n].name;
    // Ordinary state again before the pixels are checked and before the second run. The texture
    // and the unpack buffer stay bound for both runs.
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_ALWAYS, 0);
    EXPECT_EQ(mismatches(k, back()), "") << path;
  });
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  glDeleteProgram(own);
  glDeleteShader(fs);
  // GL keeps an error until it is asked for, so this also catches one raised during either
  // drawing.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GratingTest, BadInputIsRefusedNamingTheFieldAndValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Default settings with one change, for the rows that try the constructor; the other rows go
  // through the setters, so both ways in are tested.
  auto with = [](const std::function<void(Grating::Settings&)>& change) {
    Grating::Settings s;
    change(s);
    return s;
  };
  Grating g;
  Color nanMean(0.5);
  nanMean.g = nan;
  // The message must hold the field and the value with a space between, as in "size -5".
  struct Bad {
    const char* field;
    const char* value;
    std::function<void()> call;
  } bad[] = {
      {"size", "0", [&] { g.setSize(0); }},
      {"size", "-5", [&] { Grating{with([](Grating::Settings& s) { s.size = -5; })}; }},
      {"size", "inf", [&] { g.setSize(inf); }},
      {"sigma", "0", [&] { g.setSigma(0); }},
      {"sigma", "-1", [&] { Grating{with([](Grating::Settings& s) { s.sigma = -1; })}; }},
      {"sigma", "nan", [&] { g.setSigma(nan); }},
      {"frequency", "-0.01", [&] { g.setFrequency(-0.01); }},
      {"frequency", "inf", [&] { Grating{with([&](Grating::Settings& s) { s.frequency = inf; })}; }},
      {"contrast", "1.5", [&] { g.setContrast(1.5); }},
      {"contrast", "-0.25", [&] { Grating{with([](Grating::Settings& s) { s.contrast = -0.25; })}; }},
      {"contrast", "nan", [&] { g.setContrast(nan); }},
      {"orientation", "nan", [&] { g.setOrientation(nan); }},
      {"orientation", "-inf", [&] { Grating{with([&](Grating::Settings& s) { s.orientation = -inf; })}; }},
      {"phase", "inf", [&] { g.setPhase(inf); }},
      {"mean.g", "nan", [&] { g.setMean(nanMean); }},
      {"mask", "7", [&] { g.setMask(static_cast<Grating::Mask>(7)); }},
      {"profile", "2", [&] { Grating{with([](Grating::Settings& s) { s.profile = static_cast<Grating::Profile>(2); })}; }},
      {"centre.x", "nan", [&] { g.draw(*canvas, Point(nan, 5)); }},
      {"centre.y", "inf", [&] { g.draw(Point(5, inf)); }},
  };
  canvas->clear(Color::black, Canvas::BACK);
  for (const Bad& b : bad) {
    try {
      b.call();
      ADD_FAILURE() << b.field << " " << b.value << ": no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "ARGUMENT ERROR") << b.field;
      EXPECT_NE(e.message().find(std::string(b.field) + " " + b.value), std::string::npos) << e.message();
    }
  }
  // The refused setters kept the defaults, and nothing was drawn.
  const Grating::Settings d;
  // The setter rows all worked on the same g, so a refused value that was stored anyway is still
  // there to be seen.
  EXPECT_EQ(g.settings().size, d.size);
  EXPECT_EQ(g.settings().sigma, d.sigma);
  EXPECT_EQ(g.settings().frequency, d.frequency);
  EXPECT_EQ(g.settings().contrast, d.contrast);
  EXPECT_EQ(g.settings().mask, d.mask);
  EXPECT_EQ(g.settings().mean.g, d.mean.g);
  // Rows with a bad centre call draw() on the canvas cleared to black above; a single changed
  // pixel means one drew before refusing.
  EXPECT_EQ(back().countNot(black, 0, 0, W - 1, H - 1), 0);
  // The edges of what is allowed.
  EXPECT_NO_THROW(g.setContrast(0).setContrast(1).setFrequency(0).setOrientation(-720).setPhase(-3.5));
}

// A patch wholly off the canvas draws nothing, and one far off does not overflow.
TEST_F(GratingTest, PatchesOffTheCanvasDrawNothing) {
  onBothPaths([&](const char* path) {
    canvas->clear(Color::black, Canvas::BACK);
    Grating g;
    // The last point is finite, so it is not refused as nan and inf are, yet 1e300 fits in neither
    // an int nor a float: the patch has to be ruled out before its position is converted.
    for (const Point& p : {Point(-200, 300), Point(1200, 300), Point(500, -129), Point(500, 896.5), Point(1e300, -1e300)})
      g.draw(*canvas, p);
    EXPECT_EQ(back().countNot(black, 0, 0, W - 1, H - 1), 0) << path;
  });
}
