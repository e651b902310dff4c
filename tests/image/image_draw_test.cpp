// Drawing images on a canvas in a private Xvfb and reading the back buffer: plain,
// blended and quickened drawing, placement, and reading the screen into images.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/display.h"
#include "image/api_image_properties.h"
#include "image/image.h"
#include "canvas/pixels.h"
#include "image_test_helpers.h"
#include "support/virtual_x.h"

using namespace Oculomata;
using ImageTest::expectThrow;

namespace {

// Components are ints so that braces accept computed values such as 10 * x + 5, which would be a
// narrowing error with unsigned char members.
struct Px {
  int r, g, b;
  bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b; }
};
// Lets GoogleTest print a pixel as numbers when a comparison fails, instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Px& p) { return os << "(" << p.r << "," << p.g << "," << p.b << ")"; }

// One X server and one canvas serve the whole suite, so the OpenGL state also lives on from test
// to test. A test that changes blending or the gamma has to put it back itself; the pixels are
// cleared in SetUp.
class ImageDraw : public ::testing::Test {
protected:
  // When the server does not start, the canvas stays null and SetUp reports the server's error for
  // each test.
  static void SetUpTestSuite() {
    server = std::make_unique<OculomataTest::VirtualX>(1024, 768, 24);
    if (!server->ok()) return;
    CanvasTest::holdDriver();  // the leak check at exit must still see the driver's blocks
    canvas = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  }
  // The canvas goes first, while the server it was created on still runs.
  static void TearDownTestSuite() {
    canvas.reset();
    server.reset();
  }
  // A fatal failure here makes GoogleTest skip the test body, so the tests use the canvas without
  // checking it again.
  void SetUp() override {
    ASSERT_TRUE(server->ok()) << server->error();
    ASSERT_TRUE(canvas && canvas->isCreated());
    // countNonBlack looks at the whole canvas, so pixels left by the previous test would spoil its
    // counts.
    canvas->clear(Color::black, Canvas::BACK);
    // The back buffer, read straight through the renderer.
    screen.assign(1024 * 768 * 3, 0);
  }
  // Tests call this after drawing and before at, countNonBlack or expectPainted, which look at the
  // copy in screen and not at the canvas.
  void grab() {
    glReadBuffer(GL_BACK);
    // A row is 1024 * 3 = 3072 bytes, a multiple of 4, so this alignment adds no padding and the
    // rows exactly fill screen.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, screen.data());
  }
  // Canvas pixel (x, y), y downwards.
  Px at(int x, int y) const {
    // OpenGL returns the bottom row first, so canvas row 0 is the last row of the copy: at(0, 0)
    // starts at byte 767 * 1024 * 3. Coordinates are not checked and must lie on the canvas.
    const unsigned char* p = &screen[(size_t(767 - y) * 1024 + size_t(x)) * 3];
    return Px{p[0], p[1], p[2]};
  }
  int countNonBlack() const {
    int n = 0;
    // Joining the three bytes with OR counts a pixel once, whichever of its components is set.
    for (size_t i = 0; i < screen.size(); i += 3) n += (screen[i] | screen[i + 1] | screen[i + 2]) != 0;
    return n;
  }
  // An image whose pixel (x, y) is (10x + 5, 10y + 5, 200).
  static void paint(Image& im) {
    // Whole bytes divided by 255 come back unchanged from byte storage, so tests can compare
    // exactly. Blue is 200 everywhere, so each painted pixel counts as not black. Columns and rows
    // up to 25 stay within a byte: 10 * 25 + 5 = 255.
    for (int y = 0; y < im.getHeight(); ++y)
      for (int x = 0; x < im.getWidth(); ++x) im.pix(x, y, Color((10 * x + 5) / 255.0, (10 * y + 5) / 255.0, 200 / 255.0));
  }
  void expectPainted(int left, int top, int w, int h) {
    // A failed ASSERT leaves this helper, not the calling test, and so also skips the count below.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(at(left + x, top + y), (Px{10 * x + 5, 10 * y + 5, 200})) << x << "," << y;
    // The loop has looked inside the rectangle; the count over the whole canvas shows that nothing
    // was drawn outside it.
    EXPECT_EQ(countNonBlack(), w * h);
  }

  static std::unique_ptr<OculomataTest::VirtualX> server;
  static std::unique_ptr<Canvas> canvas;
  // RGB bytes of the canvas, bottom row first, as of the last grab().
  std::vector<unsigned char> screen;
};

std::unique_ptr<OculomataTest::VirtualX> ImageDraw::server;
std::unique_ptr<Canvas> ImageDraw::canvas;

TEST_F(ImageDraw, PlainImagesLandWithTheirTopLeftCorner) {
  // The byte cases have rows of 21, 3 and 39 bytes, none a multiple of 4, so where there are
  // several rows a wrong line padding would skew those after the first.
  struct Case {
    Image::PixelComponentsCnt c;
    Image::PixelComponentsPrecision p;
    long w, h;
  } cases[] = {{Image::RGB, Image::BYTE, 7, 5}, {Image::RGB, Image::FLOAT, 5, 3}, {Image::RGB, Image::BYTE, 1, 1},
               {Image::RGB, Image::BYTE, 13, 2}};
  for (const Case& c : cases) {
    canvas->clear(Color::black, Canvas::BACK);
    Image im(c.w, c.h, c.c, c.p);
    paint(im);
    im.draw(100, 50);
    grab();
    expectPainted(100, 50, int(c.w), int(c.h));
  }
}

TEST_F(ImageDraw, GreyImagesDrawAsGrey) {
  Image im(3, 2, Image::GRAY, Image::BYTE);  // 3-byte lines padded to 4
  im.pix(0, 0, Color(0.2));
  im.pix(2, 1, Color(1.0));
  im.display(10, 20);
  grab();
  // 0.2 * 255 = 51 in all three components.
  EXPECT_EQ(at(10, 20), (Px{51, 51, 51}));
  EXPECT_EQ(at(12, 21), (Px{255, 255, 255}));
  // The four pixels that were not set are black, and so do not count.
  EXPECT_EQ(countNonBlack(), 2);
}

// The calls without coordinates take the corner set by centering and shift, and a shift is
// relative to the corner in force: 509 - 400.7 = 108.3.
TEST_F(ImageDraw, DrawUsesThePlacement) {
  Image im(7, 5, Image::RGB, Image::BYTE);
  paint(im);
  im.centering(512, 384);  // edges 6 and 4 apart: left 509, top 382
  im.draw();
  grab();
  expectPainted(509, 382, 7, 5);

  canvas->clear(Color::black, Canvas::BACK);
  im.shift(-400.7, 10.9);  // left 108.3, top 392.9: truncated
  im.display();
  grab();
  expectPainted(108, 392, 7, 5);

  canvas->clear(Color::black, Canvas::BACK);
  // Replaces the shifted placement. The centre of a 1024 x 768 canvas is (512, 384), so the corner
  // is the same as after the first centering.
  im.centering();  // the canvas centre
  im.draw();
  grab();
  expectPainted(509, 382, 7, 5);
}

TEST_F(ImageDraw, RgbaImagesAreBlendedAndTheBlendStateIsKept) {
  Rectangle bg;
  // Both edges belong to the rectangle, so the red covers the two pixels drawn at (10, 10) and
  // (11, 10).
  bg.set(0, 0, 99, 99);
  canvas->rect(bg, Color::red);
  Image im(2, 1, Image::RGBA, Image::BYTE);
  im.pix(0, 0, Color(0.0, 0.0, 1.0, 0.5));
  // Alpha 0 on a strong green: without blending this pixel would show green instead of the red
  // behind it.
  im.pix(1, 0, Color(0.0, 1.0, 0.0, 0.0));
  // With the state set apart from what blending needs, a draw that forgot to restore the factors
  // or the enable flag would be noticed.
  glBlendFunc(GL_ONE, GL_ZERO);  // something else than the canvas's own choice
  glDisable(GL_BLEND);
  im.draw(10, 10);
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ZERO);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // The context is shared, so later tests need the usual blending again; the lines above have
  // already examined what the draw left.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  grab();
  const Px half = at(10, 10);
  // Alpha 0.5 is stored as 128, about 0.502. Red keeps 255 * 0.498 = 127 and blue gets 255 * 0.502
  // = 128; the tolerance of 1 leaves room for the renderer's rounding.
  EXPECT_NEAR(half.r, 127, 1);
  EXPECT_EQ(half.g, 0);
  EXPECT_NEAR(half.b, 128, 1);
  EXPECT_EQ(at(11, 10), (Px{255, 0, 0})) << "alpha 0 leaves the background";
}

TEST_F(ImageDraw, QuickenedImagesShowThePixelsOfQuickening) {
  // Starts the handing out of regions anew, so the first image quickened here gets the corner (0,
  // 0) whatever earlier tests took.
  APIImageProperties::initialized_ = false;
  Image im(9, 6, Image::RGB, Image::BYTE);
  paint(im);
  im.quicken();
  EXPECT_TRUE(im.isQuickened());
  EXPECT_EQ(im.getVramLeft(), 0);
  EXPECT_EQ(im.getVramTop(), 0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // Quickening draws only into the accelerator buffer.
  grab();
  EXPECT_EQ(countNonBlack(), 0);

  // With main memory white, the painted colours can come only from the region filled by quicken().
  im.clear(Color::white);  // changes main memory only
  im.draw(300, 200);
  grab();
  expectPainted(300, 200, 9, 6);

  // Quickening again registers nothing new.
  const int right = APIImageProperties::rights_[1];
  // The image is marked already, so this call must neither take a region nor copy the pixels,
  // which are white in main memory by now.
  im.quicken();
  EXPECT_EQ(APIImageProperties::rights_[1], right);

  // A second image gets the next region and both draw from their own.
  Image other(4, 4, Image::RGB, Image::BYTE);
  other.clear(Color::green);
  other.quicken();
  // The first region is 9 pixels wide and starts at 0, so the next one begins at 9 in the same
  // row.
  EXPECT_EQ(other.getVramLeft(), 9);
  EXPECT_EQ(other.getVramTop(), 0);
  canvas->clear(Color::black, Canvas::BACK);
  other.draw(0, 0);
  im.draw(600, 700);
  grab();
  EXPECT_EQ(at(3, 3), (Px{0, 255, 0}));
  // The last pixel, (8, 5), is 10 * 8 + 5 = 85 and 10 * 5 + 5 = 55. It would be white if the
  // second quicken() had copied main memory again.
  EXPECT_EQ(at(600 + 8, 700 + 5), (Px{85, 55, 200}));
  // 4 * 4 green pixels and 9 * 6 painted ones.
  EXPECT_EQ(countNonBlack(), 16 + 54);
}

TEST_F(ImageDraw, QuickenedRgbaIsCopiedWithoutBlending) {
  Rectangle bg;
  bg.set(0, 0, 99, 99);
  canvas->rect(bg, Color::red);
  Image im(1, 1, Image::RGBA, Image::BYTE);
  im.pix(0, 0, Color(0.0, 0.0, 1.0, 0.5));
  im.quicken();
  im.draw(5, 5);
  grab();
  // Blended at alpha 0.5 over the red, this would be near (127, 0, 128); full blue shows a plain
  // copy.
  EXPECT_EQ(at(5, 5), (Px{0, 0, 255}));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(ImageDraw, AMovedQuickenedImageDrawsFromItsRegion) {
  Image im(5, 4, Image::RGB, Image::BYTE);
  paint(im);
  im.quicken();
  const int left = im.getVramLeft(), top = im.getVramTop();
  im.clear(Color::white);  // main memory only: the region still holds the painted pixels
  std::vector<Image> images;
  images.push_back(std::move(im));
  // The moved-from image gives up its mark, so one object at a time refers to the region. The new
  // owner keeps the same coordinates.
  EXPECT_FALSE(im.isQuickened());
  ASSERT_TRUE(images[0].isQuickened());
  EXPECT_EQ(images[0].getVramLeft(), left);
  EXPECT_EQ(images[0].getVramTop(), top);
  images[0].draw(40, 30);
  grab();
  expectPainted(40, 30, 5, 4);
}

// Without a bitmap quicken() returns quietly instead of throwing, and the object stays usable: it
// can be given pixels and quickened afterwards.
TEST_F(ImageDraw, QuickeningAnEmptyImageMarksNothing) {
  Image im;
  const int right = APIImageProperties::rights_[1];
  im.quicken();
  EXPECT_FALSE(im.isQuickened());
  EXPECT_EQ(APIImageProperties::rights_[1], right) << "no region was taken";
  // Pixels given later are drawn, from main memory or after quickening them.
  im.set(6, 3, Image::RGB, Image::BYTE);
  paint(im);
  im.draw(10, 10);
  grab();
  expectPainted(10, 10, 6, 3);
  im.quicken();
  EXPECT_TRUE(im.isQuickened());
  canvas->clear(Color::black, Canvas::BACK);
  im.draw(20, 20);
  grab();
  expectPainted(20, 20, 6, 3);
}

TEST_F(ImageDraw, ReleaseEndsTheQuickening) {
  Image im(4, 4, Image::RGB, Image::BYTE);
  im.clear(Color::white);
  im.quicken();
  im.release();
  EXPECT_FALSE(im.isQuickened());
  // A second release has nothing left to give back and must change nothing.
  im.release();
  EXPECT_FALSE(im.isQuickened());
  // The new pixels are drawn, not the white ones of the old region.
  im.set(7, 5, Image::RGB, Image::BYTE);
  paint(im);
  EXPECT_FALSE(im.isQuickened());
  im.draw(100, 100);
  grab();
  expectPainted(100, 100, 7, 5);
}

// Pixel (x, y) of a position-coded image: red and green the low bytes of x and y, blue
// their high bits (never 0, so every drawn pixel counts as not black).
Px codedPixel(int x, int y) { return Px{x & 0xFF, y & 0xFF, 0x80 | (x >> 8) | ((y >> 8) << 3)}; }

// The corner is the one the image is expected to have, also where the test lets centering() work
// it out.
struct EdgeCase {
  const char* label;
  int w, h;
  int x, y;  // top-left corner on the canvas
  bool quickened;
};

TEST_F(ImageDraw, ImagesPartlyOffTheCanvasShowTheirVisiblePart) {
  const EdgeCase cases[] = {
      {"off the left edge", 100, 100, -10, 100, false},
      {"off the bottom edge", 100, 100, 100, 700, false},
      {"larger than the canvas, centred", 1200, 900, -87, -65, false},
      {"off the left and bottom edges", 50, 40, -20, 750, false},
      {"touching the bottom edge", 30, 20, 5, 748, false},
      {"off the top and right edges", 100, 100, 980, -30, false},
      {"wholly off the left edge", 100, 100, -200, 100, false},
      {"quickened, off the left edge", 100, 100, -10, 100, true},
      {"quickened, off the bottom edge", 100, 100, 100, 700, true},
      {"quickened, off the left and bottom edges", 50, 40, -20, 750, true},
  };
  // Starts the regions anew, so those taken by earlier tests do not use up the room for the
  // quickened cases.
  APIImageProperties::initialized_ = false;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.label);
    canvas->clear(Color::black, Canvas::BACK);
    Image im(c.w, c.h, Image::RGB, Image::BYTE);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const Px p = codedPixel(x, y);
        im.pix(x, y, Color(p.r / 255.0, p.g / 255.0, p.b / 255.0));
      }
    if (c.quickened) im.quicken();
    // The edges are 1199 and 899 apart, so the corner is 512 - 599.5 = -87.5 and 384 - 449.5 =
    // -65.5, drawn at -87 and -65. Rounding down would give -88 and -66.
    if (c.w > 1024) {
      im.centering();  // the placement, truncated toward zero, is the corner listed
      im.draw();
    } else {
      im.draw(c.x, c.y);
    }
    grab();
    int visible = 0, wrong = 0;
    for (int cy = 0; cy < 768; ++cy)
      for (int cx = 0; cx < 1024; ++cx) {
        // Canvas to image coordinates: with the corner at x = -10, canvas column 0 shows image
        // column 10.
        const int ix = cx - c.x, iy = cy - c.y;
        const bool inside = ix >= 0 && ix < c.w && iy >= 0 && iy < c.h;
        visible += inside;
        const Px expected = inside ? codedPixel(ix, iy) : Px{0, 0, 0};
        // The counter moves only on a mismatch, because && stops before it otherwise. All
        // mismatches are counted but three are printed, since a shifted image would give
        // thousands.
        if (!(at(cx, cy) == expected) && wrong++ < 3)
          ADD_FAILURE() << "canvas " << cx << "," << cy << ": " << at(cx, cy) << " instead of " << expected;
      }
    EXPECT_EQ(wrong, 0);
    // Holds because coded pixels are never black. At (-10, 100) a 100 x 100 image shows 90 * 100 =
    // 9000 pixels; wholly off the canvas it shows none.
    EXPECT_EQ(countNonBlack(), visible);
  }
}

// Restores the default gamma when a test ends, also on a failed assertion.
struct GammaScope {
  // The gamma is static and would reach into later tests. The destructor sets 1 and not the
  // earlier value, so scopes must not be nested.
  GammaScope(double g) { Color::setGammaValue(g, g, g); }
  ~GammaScope() { Color::setGammaValue(1, 1, 1); }
};

struct StoredCase {
  const char* label;
  Image::PixelComponentsCnt comps;
  Image::PixelComponentsPrecision prec;
};

// The plain draw is the reference for the quickened one. A gamma of 2 makes a second application
// visible: a stored 0.5 would turn into about 0.71.
TEST_F(ImageDraw, QuickenedImagesShowTheValuesDrawnPlainly) {
  const GammaScope gamma(2.0);
  const StoredCase cases[] = {{"grey bytes", Image::GRAY, Image::BYTE},
                              {"RGB bytes", Image::RGB, Image::BYTE},
                              {"RGBA bytes", Image::RGBA, Image::BYTE},
                              {"grey floats", Image::GRAY, Image::FLOAT},
                              {"RGB floats", Image::RGB, Image::FLOAT},
                              {"RGBA floats", Image::RGBA, Image::FLOAT}};
  // Values the image holds, gamma already applied when they were written; floats also
  // outside [0, 1], which the renderer clamps.
  const float floats[] = {0.0f, 0.25f, 0.5f, 0.3f, 1.0f, 1.5f, -0.25f, 0.75f};
  APIImageProperties::initialized_ = false;
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.label);
    canvas->clear(Color::black, Canvas::BACK);
    Image im(8, 2, c.comps, c.prec);
    const int n = c.comps == Image::GRAY ? 1 : c.comps == Image::RGB ? 3 : 4;
    for (int x = 0; x < 8; ++x) {
      im.pix(x, 0, Color(0.25, x / 7.0, 1 - x / 7.0));  // stored as square roots: 0.25 becomes 0.5
      im.pix(x, 1, Color(x / 7.0, 1 - x / 7.0, 0.6, 1.0));
      if (c.prec == Image::FLOAT) {
        float* line = static_cast<float*>(im.getbitmap(Image::FLOAT));  // memory line 0 is row 1
        // Writing into the buffer goes round the conversion in pix, so values outside [0, 1] get
        // in. The list is shifted by one for each component: in RGB, x = 5 gets 1.5, -0.25 and
        // 0.75.
        for (int k = 0; k < n; ++k) line[x * n + k] = floats[(x + k) % 8];
        if (n == 4) line[x * n + 3] = 1.0f;  // opaque, so the plain draw blends to the value itself
      }
    }
    // The reference has to be taken before quicken(), after which the image draws from its region.
    im.draw(10, 10);
    grab();
    std::vector<Px> plain;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) plain.push_back(at(10 + x, 10 + y));
    if (c.prec == Image::BYTE) {
      EXPECT_EQ(plain[0].r, 128) << "0.25 is written as 0.5 under a gamma of 2";
    }

    im.quicken();
    // Without this, a quickened draw that did nothing would leave the plain pixels in place and
    // pass.
    canvas->clear(Color::black, Canvas::BACK);
    im.draw(10, 10);
    grab();
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(at(10 + x, 10 + y), plain[size_t(y * 8 + x)]) << x << "," << y;
  }
}

TEST_F(ImageDraw, ScreenReadsComeFromTheBackBufferAfterAQuickenedDraw) {
  Image q(2, 2, Image::RGB, Image::BYTE);
  q.clear(Color::blue);
  q.quicken();
  q.draw(0, 0);
  Rectangle r;
  // Edges are inclusive, so 40 to 41 is a 2 x 2 square and (1, 1) is its last pixel.
  r.set(40, 40, 41, 41);
  canvas->rect(r, Color::yellow);
  Image shot;
  // The yellow is on the back buffer alone; a read from the buffer holding the regions would miss
  // it.
  canvas->to(shot, r);
  EXPECT_EQ(shot.getPix(0, 0), Color::yellow);
  EXPECT_EQ(shot.getPix(1, 1), Color::yellow);
}

TEST_F(ImageDraw, QuickeningThatDoesNotFitDrawsNothing) {
  // One pixel wider than the 1024-pixel canvas, so no region can hold a row.
  Image wide(1025, 1, Image::RGB, Image::BYTE);
  wide.clear(Color::white);
  expectThrow([&] { wide.quicken(); }, typeid(APIImageProperties), "Memory Error",
              "Image accelerater failed to allocate VRAM.");
  EXPECT_FALSE(wide.isQuickened());
  grab();
  EXPECT_EQ(countNonBlack(), 0);
}

TEST_F(ImageDraw, ReadingTheScreenIntoAnEmptyImage) {
  Rectangle a, b;
  // The three red pixels of the top row and the single cyan one in the opposite corner show up any
  // flip or shift of the rows.
  a.set(200, 100, 202, 100);
  b.set(204, 103, 204, 103);
  canvas->rect(a, Color::red);
  canvas->rect(b, Color::cyan);
  Rectangle r;
  r.set(200, 100, 204, 103);  // 5 x 4
  Image shot;
  canvas->to(shot, r);
  ASSERT_TRUE(shot.hasBitmap());
  EXPECT_EQ(shot.getWidth(), 5);
  EXPECT_EQ(shot.getHeight(), 4);
  EXPECT_EQ(shot.getComponents(), Image::RGB);
  EXPECT_EQ(shot.getPrecision(), Image::BYTE);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      // Image coordinates count from the corner of r: canvas (204, 103) is pixel (4, 3).
      const Color expected = y == 0 && x <= 2 ? Color::red : (x == 4 && y == 3) ? Color::cyan : Color::black;
      EXPECT_EQ(shot.getPix(x, y), expected) << x << "," << y;
    }
}

TEST_F(ImageDraw, ReadingIntoASmallerImageReplacesIt) {
  Image shot(2, 2, Image::RGBA, Image::FLOAT);
  Rectangle r;
  // Three pixels by one: the height would fit, but the width does not, so the image is made anew
  // as RGB bytes and loses its RGBA float format.
  r.set(0, 0, 2, 0);  // wider than the image
  canvas->rect(r, Color::magenta);
  canvas->to(shot, r);
  EXPECT_EQ(shot.getWidth(), 3);
  EXPECT_EQ(shot.getHeight(), 1);
  EXPECT_EQ(shot.getComponents(), Image::RGB);
  EXPECT_EQ(shot.getPrecision(), Image::BYTE);
  EXPECT_EQ(shot.getPix(2, 0), Color::magenta);
}

TEST_F(ImageDraw, ReadingIntoALargerFloatImageKeepsIt) {
  // Same width, taller: the rows land in the image's bottom lines, four float components each.
  Image shot(3, 5, Image::RGBA, Image::FLOAT);
  // The address is kept to show later that the read used the existing buffer instead of allocating
  // another.
  void* buffer = shot.getbitmap(Image::FLOAT);
  Rectangle r;
  r.set(50, 60, 52, 61);
  Rectangle dot;
  dot.set(50, 61, 50, 61);
  canvas->rect(dot, Color::green);
  canvas->to(shot, r);
  EXPECT_EQ(shot.getbitmap(Image::FLOAT), buffer);
  EXPECT_EQ(shot.getComponents(), Image::RGBA);
  EXPECT_EQ(shot.getPrecision(), Image::FLOAT);
  // Memory line 0 holds the rectangle's bottom row: image row 4.
  EXPECT_EQ(shot.getPix(0, 4), Color::green);
  EXPECT_EQ(shot.getPix(1, 4), Color::black);
  EXPECT_EQ(shot.getPix(0, 3), Color::black);
  EXPECT_EQ(shot.getPix(0, 0), Color::black) << "untouched lines stay black";
}

TEST_F(ImageDraw, DrawnImagesReadBackUnchanged) {
  Image im(6, 4, Image::RGB, Image::BYTE);
  paint(im);
  im.draw(20, 30);
  Rectangle r;
  // 20 to 25 and 30 to 33 with both edges included is 6 x 4, the size of im, as the subtraction
  // below needs.
  r.set(20, 30, 25, 33);
  Image shot;
  canvas->to(shot, r);
  shot -= im;  // equal pixels give zero everywhere
  const unsigned char* p = static_cast<unsigned char*>(shot.getbitmap(Image::BYTE));
  for (int i = 0; i < shot.getBitmapElements(); ++i) ASSERT_EQ(p[i], 0) << i;
}

}  // namespace
