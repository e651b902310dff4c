// Images from one, three and four matrices: placement of elements, clamping, in-place
// writing in the image's own format, and the size errors raised before any pixel changes.
#include <gtest/gtest.h>

#include <cmath>

#include "image/image.h"
#include "image_test_helpers.h"
#include "matrix/matrix.h"

using namespace Oculomata;
using ImageTest::byteAt;
using ImageTest::expectThrow;
using ImageTest::floatAt;

namespace {

// rows x cols with element (i, j) = base + i / 10 + j / 100.
Matrix ramp(int rows, int cols, double base) {
  Matrix m(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m(i, j) = base + i / 10.0 + j / 100.0;
  return m;
}

TEST(ImageFromMatrix, OneMatrixGivesGreyInAnRgbByteImage) {
  const Matrix m = ramp(3, 5, 0.0);
  Image im;
  im.from(m);
  EXPECT_EQ(im.getWidth(), 5);
  EXPECT_EQ(im.getHeight(), 3);
  EXPECT_EQ(im.getComponents(), Image::RGB);
  EXPECT_EQ(im.getPrecision(), Image::BYTE);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) {
      const Color expected(m(i, j));
      EXPECT_EQ(im.getPix(j - 1, i - 1), Color(std::floor(expected.r * 255.0 + 0.5) / 255.0)) << i << "," << j;
    }
  // Element (1, 1) is the top-left pixel, which is the last line in memory.
  EXPECT_EQ(byteAt(im, 2 * im.getLineElements()), static_cast<int>(0.11 * 255 + 0.5));
  EXPECT_EQ(byteAt(im, 4 * 3), static_cast<int>(0.35 * 255 + 0.5));
}

TEST(ImageFromMatrix, ValuesAreClampedLikeColours) {
  Matrix m(1, 3);
  m(1, 1) = -2.0;
  m(1, 2) = 0.5;
  m(1, 3) = 7.0;
  Image im;
  im.from(m);
  EXPECT_EQ(byteAt(im, 0), 0);
  EXPECT_EQ(byteAt(im, 3), 128);
  EXPECT_EQ(byteAt(im, 6), 255);
}

// NaN elements (0/0, the root of a negative value) become 0 like any value below the range.
TEST(ImageFromMatrix, NaNBecomesZero) {
  volatile double zero = 0.0;
  const double nan = zero / zero;
  Matrix m(1, 3);
  m(1, 1) = nan;
  m(1, 2) = -nan;
  m(1, 3) = std::sqrt(-zero - 1.0);
  Image grey;
  grey.from(m);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(byteAt(grey, k), 0) << k;

  Image floats(3, 1, Image::RGB, Image::FLOAT);
  floats.from(m);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(floatAt(floats, k), 0.0f) << k;

  Matrix half(1, 3);
  half = 0.5;
  Image rgba;
  rgba.from(half, m, half, m);  // NaN green and alpha
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(byteAt(rgba, 4 * x + 0), 128);
    EXPECT_EQ(byteAt(rgba, 4 * x + 1), 0);
    EXPECT_EQ(byteAt(rgba, 4 * x + 3), 0);
  }
}

// A colour whose components were set by hand reaches the buffer as a defined byte.
TEST(ImageFromMatrix, HandSetComponentsGiveDefinedBytes) {
  Color c;
  c.r = std::nan("");
  c.g = 1e300;
  c.b = -1e300;
  c.a = 0.5;
  Image im(1, 1, Image::RGBA, Image::BYTE);
  im.pix(0, 0, c);
  EXPECT_EQ(byteAt(im, 0), 0);
  EXPECT_EQ(byteAt(im, 1), 255);
  EXPECT_EQ(byteAt(im, 2), 0);
  EXPECT_EQ(byteAt(im, 3), 128);
}

TEST(ImageFromMatrix, ThreeMatricesGiveRgb) {
  const Matrix r = ramp(2, 3, 0.0), g = ramp(2, 3, 0.3), b = ramp(2, 3, 0.6);
  Image im;
  im.from(r, g, b);
  EXPECT_EQ(im.getComponents(), Image::RGB);
  const Color c = im.getPix(2, 1);  // element (2, 3)
  EXPECT_NEAR(c.r, 0.23, 0.5 / 255);
  EXPECT_NEAR(c.g, 0.53, 0.5 / 255);
  EXPECT_NEAR(c.b, 0.83, 0.5 / 255);
  EXPECT_EQ(c.a, 1.0);
}

TEST(ImageFromMatrix, FourMatricesGiveRgbaWithAlphaFromTheFourth) {
  const Matrix r = ramp(2, 2, 0.0), g = ramp(2, 2, 0.1), b = ramp(2, 2, 0.2), a = ramp(2, 2, 0.4);
  Image im;
  im.from(r, g, b, a);
  EXPECT_EQ(im.getComponents(), Image::RGBA);
  EXPECT_EQ(im.getPrecision(), Image::BYTE);
  EXPECT_EQ(byteAt(im, 1 * im.getLineElements() + 3), static_cast<int>(0.51 * 255 + 0.5));  // element (1, 1)
  EXPECT_NEAR(im.getPix(1, 1).a, 0.62, 0.5 / 255);
}

TEST(ImageFromMatrix, SameSizeIsWrittenInPlaceInItsOwnFormat) {
  Image im(5, 3, Image::RGB, Image::FLOAT);
  void* buffer = im.getbitmap(Image::FLOAT);
  const Matrix m = ramp(3, 5, 0.0);
  im.from(m);
  EXPECT_EQ(im.getbitmap(Image::FLOAT), buffer);
  EXPECT_EQ(im.getPrecision(), Image::FLOAT);
  EXPECT_FLOAT_EQ(floatAt(im, 0), 0.31f);  // element (3, 1): bottom row, first in memory

  // A grey image keeps its layout; the four-matrix form writes only what its layout holds.
  Image gray(2, 2, Image::GRAY, Image::BYTE);
  const Matrix r = ramp(2, 2, 0.0), g = ramp(2, 2, 0.5), b = ramp(2, 2, 0.5), a = ramp(2, 2, 0.5);
  gray.from(r, g, b, a);
  EXPECT_EQ(gray.getComponents(), Image::GRAY);
  EXPECT_EQ(byteAt(gray, 0), static_cast<int>(0.21 * 255 + 0.5));
}

TEST(ImageFromMatrix, AnotherSizeOnAnAllocatedImageIsRefused) {
  Image im(5, 3, Image::RGB, Image::FLOAT);
  im.pix(0, 0, Color::white);
  const Matrix m = ramp(4, 5, 0.0);
  expectThrow([&] { im.from(m); }, typeid(Image), "Memory Error", "Image has been allocated.");
  expectThrow([&] { im.from(m, m, m); }, typeid(Image), "Memory Error", "Image has been allocated.");
  const Matrix t = ramp(5, 3, 0.0);  // transposed size
  expectThrow([&] { im.from(t, t, t, t); }, typeid(Image), "Memory Error", "Image has been allocated.");
  EXPECT_EQ(im.getPix(0, 0), Color::white);
  EXPECT_EQ(im.getPix(1, 0), Color::black);
}

TEST(ImageFromMatrix, MatricesOfOneCallMustAgree) {
  const Matrix a = ramp(3, 5, 0.0), rows = ramp(2, 5, 0.0), cols = ramp(3, 4, 0.0);
  struct Case {
    const Matrix *r, *g, *b, *alpha;
  } cases[] = {{&a, &a, &cols, nullptr}, {&a, &rows, &a, nullptr}, {&rows, &a, &a, nullptr},
               {&a, &a, &a, &cols},      {&a, &a, &a, &rows},      {&cols, &a, &a, &a}};
  for (const Case& c : cases) {
    Image fresh;
    Image same(5, 3, Image::RGBA, Image::BYTE);
    same.clear(Color::white);
    for (Image* im : {&fresh, &same}) {
      expectThrow(
          [&] {
            if (c.alpha) im->from(*c.r, *c.g, *c.b, *c.alpha);
            else im->from(*c.r, *c.g, *c.b);
          },
          typeid(Image), "Format Error", "Matrix sizes are defferent between each color.");
    }
    EXPECT_FALSE(fresh.hasBitmap());
    EXPECT_EQ(same.getPix(0, 0), Color::white);
  }
}

}  // namespace
