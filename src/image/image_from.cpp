// Pictures from matrices: one matrix gives grey, three give RGB, four give RGBA.
#include "core/exception.h"
#include "image/image.h"
#include "matrix/matrix.h"

namespace Oculomata {

namespace {

// Matrix 0 is the reference for the rest. Row counts are compared across the whole set before
// column counts, and a single matrix passes untested.
void checkSameSize(const Matrix* const* ms, int n) {
  for (int k = 1; k < n; ++k)
    if (ms[k]->getRows() != ms[0]->getRows())
      throw Exception(typeid(Image), "Format Error", "Matrix sizes are defferent between each color.");
  for (int k = 1; k < n; ++k)
    if (ms[k]->getCols() != ms[0]->getCols())
      throw Exception(typeid(Image), "Format Error", "Matrix sizes are defferent between each color.");
}

}  // namespace

// Shared by the three forms: checks, then the same size in place, else a fresh BYTE image.
static void prepareFrom(Image& image, const Matrix& first, Image::PixelComponentsCnt layout) {
  const int rows = first.getRows(), cols = first.getCols();
  // An image already of this size is overwritten where it stands and keeps its own layout and
  // precision; the requested layout counts only for a new buffer.
  if (image.getWidth() == cols && image.getHeight() == rows) return;
  // A bitmap of another size is never replaced silently: the caller has to release() it first.
  if (image.hasBitmap()) throw Exception(typeid(Image), "Memory Error", "Image has been allocated.");
  image.set(cols, rows, layout, Image::BYTE);
}

void Image::from(const Matrix& m) {
  prepareFrom(*this, m, RGB);
  const int rows = m.getRows(), cols = m.getCols();
  Color c;
  // Matrix indices start at 1, pixels at 0. In a 2 x 3 matrix, element (2, 3) becomes pixel (2,
  // 1), on the bottom line, which is stored first.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) pix(j - 1, i - 1, c.set(m(i, j)));
}

void Image::from(const Matrix& r, const Matrix& g, const Matrix& b) {
  const Matrix* ms[] = {&r, &g, &b};
  // Runs before prepareFrom, so mismatched matrices leave the image untouched.
  checkSameSize(ms, 3);
  prepareFrom(*this, r, RGB);
  const int rows = r.getRows(), cols = r.getCols();
  Color c;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) pix(j - 1, i - 1, c.set(r(i, j), g(i, j), b(i, j)));
}

void Image::from(const Matrix& r, const Matrix& g, const Matrix& b, const Matrix& a) {
  const Matrix* ms[] = {&r, &g, &b, &a};
  checkSameSize(ms, 4);
  // After the size check, r's dimensions stand for all four matrices.
  prepareFrom(*this, r, RGBA);
  const int rows = r.getRows(), cols = r.getCols();
  Color c;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) pix(j - 1, i - 1, c.set(r(i, j), g(i, j), b(i, j), a(i, j)));
}

}  // namespace Oculomata
