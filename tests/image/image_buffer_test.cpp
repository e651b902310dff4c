// Image buffers without a canvas: layouts, allocation errors, pixels, rectangles,
// differences and the copy rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "image/image.h"
#include "image_test_helpers.h"

using namespace Oculomata;
using ImageTest::byteAt;
using ImageTest::expectThrow;
using ImageTest::floatAt;

namespace {

// One image format with the sizes expected from it. A line's bytes are width times pixelBytes,
// rounded up to a multiple of 4; lineElements counts the same line in components, so it is
// lineBytes for BYTE and a quarter of that for FLOAT.
struct LayoutCase {
  long width, height;
  Image::PixelComponentsCnt comps;
  Image::PixelComponentsPrecision prec;
  int pixelBytes, lineBytes, lineElements;
};

class ImageLayout : public ::testing::TestWithParam<LayoutCase> {};

// For 5 x 3 RGB bytes a line needs 15 bytes and gets 16. The same size in FLOAT needs 60, which is
// already a multiple of 4, and so holds 15 elements without padding.
TEST_P(ImageLayout, LineSizesAndBufferLength) {
  const LayoutCase c = GetParam();
  Image im(c.width, c.height, c.comps, c.prec);
  EXPECT_TRUE(im.hasBitmap());
  EXPECT_EQ(im.getPixelBytes(), c.pixelBytes);
  EXPECT_EQ(im.getLineBytes(), c.lineBytes);
  EXPECT_EQ(im.getLineElements(), c.lineElements);
  // Padding counts as elements, so code that walks the whole buffer visits it too.
  EXPECT_EQ(im.getBitmapElements(), c.lineElements * c.height);
  EXPECT_EQ(im.getWidth(), double(c.width));
  EXPECT_EQ(im.getHeight(), double(c.height));
  EXPECT_EQ(im.getComponents(), c.comps);
  EXPECT_EQ(im.getPrecision(), c.prec);
  // Only the buffer of the image's precision exists.
  EXPECT_EQ(im.getbitmap(c.prec == Image::BYTE ? Image::FLOAT : Image::BYTE), nullptr);
  EXPECT_NE(im.getbitmap(c.prec), nullptr);
  EXPECT_EQ(im.getbitmap(static_cast<Image::PixelComponentsPrecision>(7)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ImageLayout,
    ::testing::Values(LayoutCase{5, 3, Image::RGB, Image::BYTE, 3, 16, 16},
                      LayoutCase{5, 3, Image::RGB, Image::FLOAT, 12, 60, 15},
                      LayoutCase{3, 2, Image::GRAY, Image::BYTE, 1, 4, 4},
                      LayoutCase{1, 1, Image::GRAY, Image::BYTE, 1, 4, 4},
                      LayoutCase{4, 2, Image::GRAY, Image::BYTE, 1, 4, 4},
                      LayoutCase{5, 2, Image::GRAY, Image::BYTE, 1, 8, 8},
                      LayoutCase{1, 4, Image::RGB, Image::BYTE, 3, 4, 4},
                      LayoutCase{3, 1, Image::RGBA, Image::BYTE, 4, 12, 12},
                      LayoutCase{3, 2, Image::GRAY, Image::FLOAT, 4, 12, 3},
                      LayoutCase{2, 2, Image::RGBA, Image::FLOAT, 16, 32, 8}));

// Checks the 15 used bytes of each 16-byte line, then that reading through getPix agrees with the
// raw bytes.
TEST(ImageBuffer, BlackAfterAllocationPaddingUntouched) {
  Image im(5, 3, Image::RGB, Image::BYTE);
  const unsigned char* p = static_cast<unsigned char*>(im.getbitmap(Image::BYTE));
  for (int line = 0; line < 3; ++line)
    for (int k = 0; k < 15; ++k) EXPECT_EQ(p[line * 16 + k], 0) << line << "," << k;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(im.getPix(x, y), Color::black);

  Image rgba(2, 2, Image::RGBA, Image::FLOAT);
  // Elements 3 and 7 of each line are alpha. Opaque is 1.0 in a FLOAT buffer, so black is not
  // simply an all-zero buffer.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(floatAt(rgba, i), (i % 4 == 3) ? 1.0f : 0.0f) << i;
}

// Walks every element of the buffer, padding included, for all layouts and both precisions.
TEST(ImageBuffer, EveryLayoutStartsOpaqueBlack) {
  struct Case {
    long w, h;
    Image::PixelComponentsCnt c;
    Image::PixelComponentsPrecision p;
  } cases[] = {{5, 3, Image::GRAY, Image::BYTE},  {5, 3, Image::RGB, Image::BYTE},  {5, 3, Image::RGBA, Image::BYTE},
               {5, 3, Image::GRAY, Image::FLOAT}, {5, 3, Image::RGB, Image::FLOAT}, {5, 3, Image::RGBA, Image::FLOAT},
               {1, 7, Image::RGBA, Image::BYTE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " layout " << c.c << " precision " << c.p);
    Image im(c.w, c.h, c.c, c.p);
    // The number of components per pixel, used to tell where the pixels of a line end.
    const int n = Image::PixCompSize_[c.c];
    for (long i = 0; i < im.getBitmapElements(); ++i) {
      const long inLine = i % im.getLineElements();
      // Alpha is the fourth component of an RGBA pixel. The limit c.w * n keeps padding out of the
      // rule, so whatever lies past the last pixel must read 0.
      const bool alpha = c.c == Image::RGBA && inLine < c.w * n && inLine % 4 == 3;
      if (c.p == Image::BYTE) ASSERT_EQ(byteAt(im, i), alpha ? 255 : 0) << i;
      else ASSERT_EQ(floatAt(im, i), alpha ? 1.0f : 0.0f) << i;
    }
  }
}

// The expected components are 0.2 · 255 = 51, then 102, 153 and 204, each divided by 255 again on
// reading.
TEST(ImageBuffer, NewImagesTakeAChangedNamedBlack) {
  // Color::black is a plain static that a program may change; new images are filled with it.
  const Color saved = Color::black;
  Color::black = Color(0.2, 0.4, 0.6, 0.8);
  Image im(3, 2, Image::RGBA, Image::BYTE);
  // Put back before the checks, because Color::black is shared by the whole program and other
  // tests compare with it.
  Color::black = saved;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(im.getPix(x, y), Color(51 / 255.0, 102 / 255.0, 153 / 255.0, 204 / 255.0));
}

TEST(ImageBuffer, ConstructorFormsAndRectangleSizes) {
  Image a(7, 4, Image::FLOAT);
  EXPECT_EQ(a.getComponents(), Image::RGB);
  EXPECT_EQ(a.getPrecision(), Image::FLOAT);
  // A rectangle's size is its inclusive width and height, truncated.
  Image b(Rectangle(10, 20, 15.7, 22), Image::GRAY, Image::BYTE);
  // 15.7 - 10 + 1 = 6.7 is cut to 6, and 22 - 20 + 1 = 3.
  EXPECT_EQ(b.getWidth(), 6);
  EXPECT_EQ(b.getHeight(), 3);
  Image c(Rectangle(4, 2), Image::BYTE);
  EXPECT_EQ(c.getComponents(), Image::RGB);
  EXPECT_EQ(c.getWidth(), 4);
  EXPECT_EQ(c.getHeight(), 2);
  // The edges are inclusive, so a width of 4 that starts at 0 ends at 3.
  EXPECT_EQ(c.getPlacement().right, 3);
  EXPECT_EQ(c.getPlacement().bottom, 1);
}

// An image without a buffer reports size 0, RGB and BYTE. release() must bring back exactly that
// state, whatever format was allocated before.
TEST(ImageBuffer, EmptyStateAndRelease) {
  Image im;
  EXPECT_FALSE(im.hasBitmap());
  EXPECT_EQ(im.getWidth(), 0);
  EXPECT_EQ(im.getComponents(), Image::RGB);
  EXPECT_EQ(im.getPrecision(), Image::BYTE);
  EXPECT_EQ(im.getbitmap(Image::BYTE), nullptr);

  im.set(4, 4, Image::RGBA, Image::FLOAT);
  im.release();
  EXPECT_FALSE(im.hasBitmap());
  EXPECT_EQ(im.getWidth(), 0);
  EXPECT_EQ(im.getHeight(), 0);
  EXPECT_EQ(im.getComponents(), Image::RGB);
  EXPECT_EQ(im.getPrecision(), Image::BYTE);
  EXPECT_EQ(im.getbitmap(Image::FLOAT), nullptr);
  im.release();  // twice is harmless
  im.set(2, 2, Image::GRAY, Image::BYTE);  // and it can be allocated again
  EXPECT_EQ(im.getLineBytes(), 4);
}

// comps and prec are plain ints so that a row can carry values outside the enums. keptWidth and
// keptHeight are what the image reports after the failed call.
struct SetErrorCase {
  long width, height;
  int comps, prec;
  const char* title;
  const char* message;
  long keptWidth, keptHeight;
};

class ImageSetError : public ::testing::TestWithParam<SetErrorCase> {};

// set() checks width, height, components and precision in that order and stores the size as it
// goes. A bad width leaves 0 x 0, a bad height leaves 5 x 0, and a bad format leaves 5 x 3. The
// row {5, -1, 9, 9} shows the order: three values are illegal, but the height is reported. No
// buffer exists in any of these cases, so a nonzero width doesn't prove that there are pixels;
// hasBitmap() does.
TEST_P(ImageSetError, ThrowsAndKeepsTheFieldsStoredBeforeTheCheck) {
  const SetErrorCase c = GetParam();
  Image im;
  expectThrow(
      [&] {
        im.set(c.width, c.height, static_cast<Image::PixelComponentsCnt>(c.comps),
               static_cast<Image::PixelComponentsPrecision>(c.prec));
      },
      typeid(Image), c.title, c.message);
  EXPECT_FALSE(im.hasBitmap());
  EXPECT_EQ(im.getWidth(), double(c.keptWidth));
  EXPECT_EQ(im.getHeight(), double(c.keptHeight));
  EXPECT_EQ(im.getbitmap(Image::BYTE), nullptr);
  EXPECT_EQ(im.getbitmap(Image::FLOAT), nullptr);
}

// The last two rows pass the format checks and fail on size. 100000 · 100000 is 10^10 pixels,
// beyond a signed 32-bit count, and 2000000000 fits such a count only until it is multiplied by
// the bytes of a pixel.
INSTANTIATE_TEST_SUITE_P(
    Errors, ImageSetError,
    ::testing::Values(
        SetErrorCase{0, 10, 1, 0, "FORMAT ERROR", "The specified width is illegal", 0, 0},
        SetErrorCase{-3, 10, 1, 0, "FORMAT ERROR", "The specified width is illegal", 0, 0},
        SetErrorCase{5, 0, 1, 0, "FORMAT ERROR", "The specified height is illegal", 5, 0},
        SetErrorCase{5, -1, 9, 9, "FORMAT ERROR", "The specified height is illegal", 5, 0},
        SetErrorCase{5, 3, 3, 0, "FORMAT ERROR", "The specified pixel component is illegal", 5, 3},
        SetErrorCase{5, 3, -1, 0, "FORMAT ERROR", "The specified pixel component is illegal", 5, 3},
        SetErrorCase{5, 3, 2, 2, "FORMAT ERROR", "The specified precision is illegal", 5, 3},
        // Sizes whose lines or element counts cannot be addressed are refused, not wrapped.
        SetErrorCase{2000000000L, 1, 2, 1, "Memory Error", "Image failed to allocate memory.", 2000000000L, 1},
        SetErrorCase{100000, 100000, 2, 1, "Memory Error", "Image failed to allocate memory.", 100000, 100000}));

// The constructors let the exception of set() through, with the same type, title and text.
TEST(ImageBuffer, ConstructorErrorIsTheSetError) {
  expectThrow([] { Image im(0, 10, Image::BYTE); }, typeid(Image), "FORMAT ERROR",
              "The specified width is illegal");
  expectThrow([] { Image im(5, -2, Image::GRAY, Image::FLOAT); }, typeid(Image), "FORMAT ERROR",
              "The specified height is illegal");
}

// A second set() is refused before anything is changed, so the pointer, the format and the pixel
// written earlier all survive. An image must be released before it can take another size this way.
TEST(ImageBuffer, SetOnAllocatedImageLeavesItAsItWas) {
  Image im(5, 3, Image::GRAY, Image::BYTE);
  im.pix(1, 1, Color(1.0));
  void* before = im.getbitmap(Image::BYTE);
  expectThrow([&] { im.set(8, 8, Image::RGBA, Image::FLOAT); }, typeid(Image), "Memory Error",
              "Image object already has its bitmap.");
  EXPECT_EQ(im.getbitmap(Image::BYTE), before);
  EXPECT_EQ(im.getWidth(), 5);
  EXPECT_EQ(im.getComponents(), Image::GRAY);
  EXPECT_EQ(im.getPix(1, 1), Color(1.0));
}

// Rows are numbered from the top, but memory starts with the bottom one. In this image, component
// k of pixel (x, y) lies at byte (2 - y) · 16 + x · 3 + k.
TEST(ImagePixels, BottomLineFirst) {
  Image im(5, 3, Image::RGB, Image::BYTE);
  im.pix(0, 0, Color(1.0, 0.0, 0.0));
  // Row 0 (top) is memory line 2.
  EXPECT_EQ(byteAt(im, 2 * 16 + 0), 255);
  EXPECT_EQ(byteAt(im, 0), 0);
  im.pix(4, 2, Color(0.0, 0.0, 1.0));
  EXPECT_EQ(byteAt(im, 4 * 3 + 2), 255);
  im.pix(Point(2.9, 1.7), Color(0.0, 1.0, 0.0));  // truncated to (2, 1)
  EXPECT_EQ(byteAt(im, 1 * 16 + 2 * 3 + 1), 255);
}

// A component becomes a byte by scaling with 255 and rounding halves up: 0.5 gives 127.5 and so
// 128, 0.5 / 255 gives 1, and 0.49 / 255 gives 0.
TEST(ImagePixels, ByteRounding) {
  struct Case {
    double v;
    int byte;
  } cases[] = {{0.0, 0}, {1.0, 255}, {0.5, 128}, {1.0 / 255, 1}, {0.5 / 255, 1},
               {0.49 / 255, 0}, {254.5 / 255, 255}, {100.0 / 255, 100}};
  Image im(1, 1, Image::GRAY, Image::BYTE);
  for (const Case& c : cases) {
    im.pix(0, 0, Color(c.v));
    EXPECT_EQ(byteAt(im, 0), c.byte) << c.v;
  }
}

// A single BYTE pixel still has a 4-byte line, so bytes behind the GRAY and RGB components are
// padding and must not receive green, blue or alpha.
TEST(ImagePixels, LayoutsWriteOnlyTheirComponents) {
  const Color c(0.2, 0.4, 0.6, 0.8);
  Image gray(1, 1, Image::GRAY, Image::BYTE);
  gray.pix(0, 0, c);
  EXPECT_EQ(byteAt(gray, 0), 51);  // red only
  EXPECT_EQ(byteAt(gray, 1), 0);   // padding stays zero
  Image rgb(1, 1, Image::RGB, Image::BYTE);
  rgb.pix(0, 0, c);
  EXPECT_EQ(byteAt(rgb, 2), 153);
  EXPECT_EQ(byteAt(rgb, 3), 0);
  Image rgba(1, 1, Image::RGBA, Image::FLOAT);
  rgba.pix(0, 0, c);
  EXPECT_FLOAT_EQ(floatAt(rgba, 3), 0.8f);
}

// What returns depends on the layout: components without storage cannot come back. RGB loses alpha
// and reads as opaque, so 0.125 written returns as 1.
TEST(ImagePixels, GetPixReturnsWhatPixWrote) {
  struct Case {
    Image::PixelComponentsCnt comps;
    Image::PixelComponentsPrecision prec;
    Color in, out;
  } cases[] = {
      {Image::RGB, Image::BYTE, Color(1.0, 0.0, 128 / 255.0), Color(1.0, 0.0, 128 / 255.0)},
      {Image::RGBA, Image::BYTE, Color(0.2, 0.4, 0.6, 0.8), Color(0.2, 0.4, 0.6, 0.8)},
      {Image::RGBA, Image::FLOAT, Color(0.25, 0.5, 0.75, 0.125), Color(0.25, 0.5, 0.75, 0.125)},
      {Image::RGB, Image::FLOAT, Color(0.25, 0.5, 0.75, 0.125), Color(0.25, 0.5, 0.75)},
      // Grey reads back as (v, v, v), opaque, from the red component.
      {Image::GRAY, Image::BYTE, Color(128 / 255.0, 0.9, 0.9, 0.2), Color(128 / 255.0)},
      {Image::GRAY, Image::FLOAT, Color(0.3, 0.9, 0.9, 0.2), Color(double(0.3f))},
  };
  for (const Case& c : cases) {
    Image im(3, 3, c.comps, c.prec);
    im.pix(2, 0, c.in);
    const Color got = im.getPix(2, 0);
    // The tolerance allows for float storage: 0.3 kept as a float differs from the double by about
    // 1e-8.
    EXPECT_NEAR(got.r, c.out.r, 1e-7) << c.comps << c.prec;
    EXPECT_NEAR(got.g, c.out.g, 1e-7) << c.comps << c.prec;
    EXPECT_NEAR(got.b, c.out.b, 1e-7) << c.comps << c.prec;
    EXPECT_NEAR(got.a, c.out.a, 1e-7) << c.comps << c.prec;
    // The opposite corner must still be black, which shows that the write reached only the
    // addressed pixel.
    EXPECT_EQ(im.getPix(0, 2), Color::black);
  }
}

// Gamma is applied when a Color is built, as component^(1/gamma). Red is 0.25^(1/2) = 0.5 when
// written and 0.5^(1/2) = 0.707 when read. Green has gamma 1 and stays 0.25. Blue goes from
// 0.0625^(1/4) = 0.5 to 0.5^(1/4) = 0.841.
TEST(ImagePixels, GammaAppliesWhenReadingBack) {
  // The colour written is already corrected; reading builds a new colour, which corrects again.
  Color::setGammaValue(2.0, 1.0, 4.0);
  Image im(1, 1, Image::RGB, Image::FLOAT);
  const Color c(0.25, 0.25, 0.0625);
  im.pix(0, 0, c);
  const Color got = im.getPix(0, 0);
  // The gamma setting is global, so it returns to 1 before the checks. The colours already built
  // keep their values.
  Color::setGammaValue(1.0, 1.0, 1.0);
  EXPECT_NEAR(floatAt(im, 0), 0.5f, 1e-6);
  EXPECT_NEAR(got.r, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(got.g, 0.25, 1e-6);
  EXPECT_NEAR(got.b, std::pow(0.5, 0.25), 1e-6);
}

// Which pixels of a w x h grey image a fill touched, as rows of '#' and '.'.
std::string coverage(Image& im) {
  // Rows are listed from the top, in getPix order rather than memory order. Red alone decides,
  // because a grey pixel reads back with three equal components.
  std::string s;
  for (int y = 0; y < im.getHeight(); ++y) {
    for (int x = 0; x < im.getWidth(); ++x) s += im.getPix(x, y).r > 0.5 ? '#' : '.';
    s += '\n';
  }
  return s;
}

// A rectangle to fill and the 5 x 4 picture expected from it, one text line per row.
struct FillCase {
  Rectangle r;
  const char* expected;
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

// Both edges belong to the rectangle, so edges 3, 2, 3, 2 fill one pixel. Fractions are cut first:
// 0.7 to 1.9 covers columns 0 and 1.
TEST_P(ImageFill, ClippedToTheImageEdgesInclusive) {
  Image im(5, 4, Image::GRAY, Image::BYTE);
  // Guard bytes past the buffer would be caught by the sanitizer run.
  im.rect(GetParam().r, Color::white);
  EXPECT_EQ(coverage(im), GetParam().expected);
}

// Sets the fields directly, so that fractional, negative or reversed edges reach the fill just as
// they are written.
Rectangle edges(double l, double t, double r, double b) {
  Rectangle x;
  x.left = l;
  x.top = t;
  x.right = r;
  x.bottom = b;
  return x;
}

// The rectangles that miss the image guard against clamping each edge alone: -8 and -5 would both
// become 0 and paint the top left corner, and 7 to 9 would paint the last column.
INSTANTIATE_TEST_SUITE_P(
    Rects, ImageFill,
    ::testing::Values(FillCase{edges(1, 1, 2, 2), ".....\n.##..\n.##..\n.....\n"},
                      FillCase{edges(3, 2, 3, 2), ".....\n.....\n...#.\n.....\n"},
                      FillCase{edges(-3, -3, 1, 0), "##...\n.....\n.....\n.....\n"},
                      FillCase{edges(3, 2, 40, 40), ".....\n.....\n...##\n...##\n"},
                      FillCase{edges(-10, -10, 10, 10), "#####\n#####\n#####\n#####\n"},
                      FillCase{edges(0.7, 0.2, 1.9, 0.9), "##...\n.....\n.....\n.....\n"},
                      // Edges given in the wrong order are sorted first.
                      FillCase{edges(2, 3, 1, 2), ".....\n.....\n.##..\n.##..\n"},
                      // Rectangles that miss the image fill nothing (and write nothing outside it).
                      FillCase{edges(-8, -8, -5, -5), ".....\n.....\n.....\n.....\n"},
                      FillCase{edges(7, 0, 9, 3), ".....\n.....\n.....\n.....\n"},
                      FillCase{edges(0, 6, 4, 9), ".....\n.....\n.....\n.....\n"}));

// The alpha of 0.5 is stored as byte 128 and so reads back as 128 / 255. fillRect then replaces
// one pixel, alpha included, and its left neighbour keeps the cleared colour.
TEST(ImagePixels, ClearAndFillRect) {
  Image im(3, 2, Image::RGBA, Image::BYTE);
  im.clear(Color(0.0, 1.0, 0.0, 0.5));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(im.getPix(x, y), Color(0.0, 1.0, 0.0, 128 / 255.0));
  im.fillRect(edges(2, 1, 2, 1), Color::red);
  EXPECT_EQ(im.getPix(2, 1), Color::red);
  EXPECT_EQ(im.getPix(1, 1), Color(0.0, 1.0, 0.0, 128 / 255.0));
  Image empty;
  empty.clear(Color::white);  // nothing to fill
  EXPECT_FALSE(empty.hasBitmap());
}

// Two input bytes and the byte expected in the left-hand image after the subtraction.
struct DiffCase {
  unsigned char own, other, result;
};

// The difference d is taken modulo 256; below 16 it is multiplied by 16, and from 16 upwards the
// result is 0. So 20 - 12 = 8 gives 128, and 0 - 255 wraps to 1 and gives 16. But 12 - 20 wraps to
// 248 and gives 0, as does 40 - 10 = 30. The order of the operands therefore matters.
TEST(ImageDifference, BytesModulo256ScaledBy16) {
  const DiffCase cases[] = {{20, 12, 128}, {12, 20, 0}, {40, 10, 0}, {10, 10, 0},
                            {15, 0, 240},  {16, 0, 0},  {0, 255, 16}, {255, 240, 240}};
  // Eight grey bytes fill a line exactly, so the pixel index is also the byte index.
  Image a(8, 1, Image::GRAY, Image::BYTE), b(8, 1, Image::GRAY, Image::BYTE);
  unsigned char* pa = static_cast<unsigned char*>(a.getbitmap(Image::BYTE));
  unsigned char* pb = static_cast<unsigned char*>(b.getbitmap(Image::BYTE));
  for (int i = 0; i < 8; ++i) {
    pa[i] = cases[i].own;
    pb[i] = cases[i].other;
  }
  Image& r = (a -= b);
  // The operator works in place and returns its left operand.
  EXPECT_EQ(&r, &a);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pa[i], cases[i].result) << int(cases[i].own) << "-" << int(cases[i].other);
}

// Unlike bytes, floats use the absolute difference, so 0.5 and 0.25 give 4 in either order. Large
// differences end at 256: both 20 and 15.5 do, where plain scaling would give 320 and 248.
TEST(ImageDifference, FloatsAbsoluteScaledBy16) {
  const float own[] = {0.5f, 0.25f, 20.0f, 0.0f};
  const float other[] = {0.25f, 0.5f, 0.0f, 15.5f};
  const float result[] = {4.0f, 4.0f, 256.0f, 256.0f};
  Image a(4, 1, Image::GRAY, Image::FLOAT), b(4, 1, Image::GRAY, Image::FLOAT);
  float* pa = static_cast<float*>(a.getbitmap(Image::FLOAT));
  float* pb = static_cast<float*>(b.getbitmap(Image::FLOAT));
  std::memcpy(pa, own, sizeof own);
  std::memcpy(pb, other, sizeof other);
  a -= b;
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(pa[i], result[i]) << i;
}

// The image has one pixel and three padding bytes. Byte 3 holds 3 and becomes 3 · 16 = 48, so the
// subtraction runs over the whole buffer. Differing padding would thus show up in a byte-wise
// comparison of results.
TEST(ImageDifference, PaddingIsIncluded) {
  Image a(1, 1, Image::GRAY, Image::BYTE), b(1, 1, Image::GRAY, Image::BYTE);
  static_cast<unsigned char*>(a.getbitmap(Image::BYTE))[3] = 3;
  a -= b;
  EXPECT_EQ(byteAt(a, 3), 48);
}

// Each partner differs from the 4 x 3 RGB BYTE image in one property: components, precision, width
// or height. The check comes before any pixel is changed, so the left image keeps its white pixel.
TEST(ImageDifference, FormatsMustMatch) {
  struct Case {
    long w, h;
    Image::PixelComponentsCnt c;
    Image::PixelComponentsPrecision p;
  } others[] = {{4, 3, Image::RGBA, Image::BYTE}, {4, 3, Image::RGB, Image::FLOAT},
                {5, 3, Image::RGB, Image::BYTE}, {4, 2, Image::RGB, Image::BYTE}};
  for (const Case& c : others) {
    Image a(4, 3, Image::RGB, Image::BYTE), b(c.w, c.h, c.c, c.p);
    a.pix(0, 0, Color::white);
    expectThrow([&] { a -= b; }, typeid(Image), "Format Error",
                "Difference must be resolved between same format Images.");
    EXPECT_EQ(a.getPix(0, 0), Color::white);  // untouched
  }
}

// Copying never duplicates pixels or shares a buffer: a copy-constructed image starts empty, and
// copy assignment leaves the target with its own buffer and format. Code that needs the pixels
// elsewhere must move the image.
TEST(ImageCopy, CopyIsEmptyAssignmentChangesNothing) {
  Image a(4, 4, Image::RGB, Image::BYTE);
  a.pix(1, 1, Color::red);
  Image b(a);
  EXPECT_FALSE(b.hasBitmap());
  EXPECT_EQ(b.getWidth(), 0);

  Image c(2, 2, Image::GRAY, Image::FLOAT);
  void* cBuffer = c.getbitmap(Image::FLOAT);
  c = a;
  EXPECT_EQ(c.getbitmap(Image::FLOAT), cBuffer);
  EXPECT_EQ(c.getComponents(), Image::GRAY);
  EXPECT_EQ(c.getWidth(), 2);
  Image d;
  d = a;
  EXPECT_FALSE(d.hasBitmap());
  EXPECT_EQ(a.getPix(1, 1), Color::red);
  // All four are destroyed at the end of the scope without sharing a buffer.
}

// Moving hands the buffer over; the copy rules above stay as they are.
Image paintedImage(long w, long h, Image::PixelComponentsCnt c, Image::PixelComponentsPrecision p) {
  // Red depends on the column and green on the row, so misplaced pixels can be noticed. The + 1
  // keeps pixel (0, 0) different from the black fill.
  Image im(w, h, c, p);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) im.pix(x, y, Color((x + 1) / 16.0, (y + 1) / 16.0, 0.5, 0.75));
  // Depends on elision or the move constructor; a copy would arrive without a bitmap.
  return im;
}

// Compares against a freshly painted image, so both sides have gone through the same rounding.
// Presence and size are asserted first because the loops read pixels by position. An ASSERT leaves
// only this helper, and the calling test goes on.
void expectPainted(const Image& im, long w, long h, Image::PixelComponentsCnt c, Image::PixelComponentsPrecision p) {
  ASSERT_TRUE(im.hasBitmap());
  ASSERT_EQ(im.getWidth(), w);
  ASSERT_EQ(im.getHeight(), h);
  EXPECT_EQ(im.getComponents(), c);
  EXPECT_EQ(im.getPrecision(), p);
  const Image reference = paintedImage(w, h, c, p);  // copy elision: the reference keeps its pixels
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) ASSERT_EQ(im.getPix(int(x), int(y)), reference.getPix(int(x), int(y))) << x << "," << y;
}

// Two named locals on different paths: the return is a move, not an elided construction.
Image pickPainted(bool first) {
  // Both images exist before the choice is made, and they differ in size, layout and precision, so
  // returning the wrong one would be noticed.
  Image a = paintedImage(6, 4, Image::RGB, Image::BYTE);
  Image b = paintedImage(3, 3, Image::GRAY, Image::FLOAT);
  if (first) return a;
  return b;
}

TEST(ImageMove, BufferAndFieldsAreHandedOver) {
  // std::vector moves its elements while growing only if the move cannot throw or no copy is
  // possible. Image can be copied, and its copies are empty, so losing noexcept would silently
  // drop pixels.
  static_assert(std::is_nothrow_move_constructible_v<Image>);
  static_assert(std::is_nothrow_move_assignable_v<Image>);

  Image src = paintedImage(5, 3, Image::RGBA, Image::FLOAT);
  src.centering(100, 50);
  void* buffer = src.getbitmap(Image::FLOAT);
  Image moved(std::move(src));
  // The same address shows that the buffer itself changed owner and no pixels were copied.
  EXPECT_EQ(moved.getbitmap(Image::FLOAT), buffer);
  EXPECT_EQ(moved.getLineBytes(), 80);
  // The placement travels with the buffer: a width of 5 centred on 100 starts at 100 - 2 = 98.
  EXPECT_EQ(moved.getPlacement().left, 98);
  expectPainted(moved, 5, 3, Image::RGBA, Image::FLOAT);
  // The source is empty and usable again.
  EXPECT_FALSE(src.hasBitmap());
  EXPECT_EQ(src.getWidth(), 0);
  EXPECT_EQ(src.getbitmap(Image::FLOAT), nullptr);
  src.set(2, 2, Image::GRAY, Image::BYTE);
  EXPECT_EQ(src.getLineBytes(), 4);
}

// Unlike set(), a move assignment accepts a target that already has a buffer and may change its
// size and format.
TEST(ImageMove, AssignmentOfATemporaryReplacesTheTarget) {
  Image q(2, 2, Image::GRAY, Image::BYTE);  // its buffer is released, not leaked
  q = Image(5, 5, Image::RGB, Image::BYTE);
  ASSERT_TRUE(q.hasBitmap());
  EXPECT_EQ(q.getWidth(), 5);
  EXPECT_EQ(q.getComponents(), Image::RGB);
  EXPECT_EQ(q.getPix(4, 4), Color::black);
  q = paintedImage(7, 2, Image::RGBA, Image::BYTE);
  expectPainted(q, 7, 2, Image::RGBA, Image::BYTE);

  Image empty;
  // Moving from an empty image empties the target as well.
  q = std::move(empty);
  EXPECT_FALSE(q.hasBitmap());

  Image self = paintedImage(3, 2, Image::RGB, Image::BYTE);
  Image& alias = self;
  // Both names refer to one object. Releasing the target before taking over the source would
  // destroy the pixels, so a self-move has to leave the image unchanged.
  self = std::move(alias);
  expectPainted(self, 3, 2, Image::RGB, Image::BYTE);
}

TEST(ImageMove, ReturnedLocalsKeepTheirPixels) {
  expectPainted(pickPainted(true), 6, 4, Image::RGB, Image::BYTE);
  expectPainted(pickPainted(false), 3, 3, Image::GRAY, Image::FLOAT);
}

// Adding 20 images one at a time makes the vector relocate those already stored. Each has its own
// width k, so an image that lost its buffer or changed places is found.
TEST(ImageMove, ImagesSurviveAGrowingVector) {
  std::vector<Image> images;
  for (long k = 1; k <= 20; ++k) images.push_back(paintedImage(k, 2, Image::RGB, Image::BYTE));
  images.emplace_back(3, 3, Image::GRAY, Image::BYTE);
  for (long k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    expectPainted(images[size_t(k - 1)], k, 2, Image::RGB, Image::BYTE);
  }
  EXPECT_EQ(images.back().getPix(2, 2), Color::black);
}

// An image's own centre is half its size in whole numbers: 7 / 2 = 3 and 4 / 2 = 2. Placement uses
// exact inclusive edges instead: centred on (100, 50) it spans 97 to 103 and 48.5 to 51.5, and the
// shift by (10, -5) moves that to 107 to 113 and 43.5 to 46.5.
TEST(ImageGeometry, CentresAndPlacement) {
  Image im(7, 4, Image::RGB, Image::BYTE);
  EXPECT_EQ(im.getHcenter(), 3);
  EXPECT_EQ(im.getVcenter(), 2);
  EXPECT_EQ(im.getCenter().x, 3);
  EXPECT_EQ(im.getCenter().y, 2);
  im.centering(100, 50).shift(10, -5);
  const Rectangle& p = im.getPlacement();
  EXPECT_EQ(p.left, 107);
  EXPECT_EQ(p.right, 113);
  EXPECT_EQ(p.top, 43.5);
  EXPECT_EQ(p.bottom, 46.5);
  Rectangle r(0, 0, 2, 2);
  // Uses the image's own centre (3, 2), not the centre of its shifted placement, which is (110,
  // 45).
  r.centering(im);
  EXPECT_EQ(r.getHcenter(), 3);
  EXPECT_EQ(r.getVcenter(), 2);
}

// Line lengths follow the copy held by Image, not the live setting in Environment.
TEST(ImageEnvironment, AlignmentCopiedAtStartUp) {
  EXPECT_EQ(Environment::ImageByteAlignment, 4);
  EXPECT_EQ(Image::lineBytesAlingnment_, 4);
  // Changing the setting later has no effect: 9 bytes still round to 12, not 16.
  Environment::ImageByteAlignment = 8;
  Image im(9, 1, Image::GRAY, Image::BYTE);
  // The setting is restored before the check, so a failure doesn't leave 8 behind for other tests.
  Environment::ImageByteAlignment = 4;
  EXPECT_EQ(im.getLineBytes(), 12);
}

}  // namespace
