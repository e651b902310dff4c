// Pixel access of images: writing, rectangle filling, reading back and differences.
#include <algorithm>
#include <cmath>

#include "core/exception.h"
#include "image/image.h"

namespace Oculomata {

namespace {
// Components come from Color, already in [0, 1]. One set by hand may be anything: NaN gives 0,
// and values beyond the int range give 0 or 255, so the conversion stays defined.
inline unsigned char toByte(double v) {
  const double t = v * 255.0 + 0.5;
  if (!(t > -2147483648.0)) return 0;
  if (t >= 2147483647.0) return 255;
  return static_cast<unsigned char>(static_cast<int>(t));
}
}  // namespace

Image& Image::pix(long x, long y, Color c) {
  const long i = index(x, y);
  if (precision_ == BYTE) {
    unsigned char* p = byteBitmap_ + i;
    p[0] = toByte(c.r);
    if (components_ == GRAY) return *this;
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    if (components_ == RGBA) p[3] = toByte(c.a);
  } else {
    float* p = floatBitmap_ + i;
    p[0] = static_cast<float>(c.r);
    if (components_ == GRAY) return *this;
    p[1] = static_cast<float>(c.g);
    p[2] = static_cast<float>(c.b);
    if (components_ == RGBA) p[3] = static_cast<float>(c.a);
  }
  return *this;
}

Image& Image::pix(const Point& p, Color c) { return pix(static_cast<long>(p.x), static_cast<long>(p.y), c); }

Image& Image::rect(const Rectangle& r, Color c) {
  if (!hasBitmap_) return *this;
  // Clipped to the image; a rectangle that misses the image fills nothing (a plain
  // Rectangle::crip would give the gap between them and write outside the buffer).
  Rectangle s;
  s.set(r);
  const double left = std::max(s.left, extent_.left), right = std::min(s.right, extent_.right);
  const double top = std::max(s.top, extent_.top), bottom = std::min(s.bottom, extent_.bottom);
  if (!(left <= right) || !(top <= bottom)) return *this;
  const long l = static_cast<long>(left), t = static_cast<long>(top);
  const long rr = static_cast<long>(right), b = static_cast<long>(bottom);
  for (long y = t; y <= b; ++y)
    for (long x = l; x <= rr; ++x) pix(x, y, c);
  return *this;
}

Image& Image::fillRect(const Rectangle& r, Color c) { return rect(r, c); }

Image& Image::clear(Color c) { return fillRect(extent_, c); }

Color Image::getPix(int x, int y) const {
  if (components_ < GRAY || components_ > RGBA)
    throw Exception(typeid(Image), "Format Error", "Unknown pixel format");
  const long i = index(x, y);
  double v[4];
  const int n = PixCompSize_[components_];
  for (int k = 0; k < n; ++k)
    v[k] = precision_ == BYTE ? byteBitmap_[i + k] / 255.0 : static_cast<double>(floatBitmap_[i + k]);
  switch (components_) {
    case GRAY: return Color(v[0]);
    case RGB: return Color(v[0], v[1], v[2]);
    case RGBA: break;
  }
  return Color(v[0], v[1], v[2], v[3]);
}

namespace {
double clampedComponent(double v) { return v > 0 ? (v < 1 ? v : 1.0) : 0.0; }
}  // namespace

Color Image::storedPix(int x, int y) const {
  const long i = index(x, y);
  double v[4] = {0, 0, 0, 1};
  const int n = PixCompSize_[components_];
  for (int k = 0; k < n; ++k)
    v[k] = clampedComponent(precision_ == BYTE ? byteBitmap_[i + k] / 255.0 : static_cast<double>(floatBitmap_[i + k]));
  Color c;  // filled in directly: a colour built from these values would be corrected again
  c.r = v[0];
  c.g = n == 1 ? v[0] : v[1];
  c.b = n == 1 ? v[0] : v[2];
  c.a = n == 4 ? v[3] : 1.0;
  return c;
}

Image& Image::operator-=(Image& other) {
  if (components_ != other.components_ || precision_ != other.precision_ || width_ != other.width_ ||
      height_ != other.height_)
    throw Exception(typeid(Image), "Format Error", "Difference must be resolved between same format Images.");
  if (precision_ == BYTE) {
    for (int i = 0; i < bitmapElements_; ++i) {
      const unsigned d = static_cast<unsigned char>(byteBitmap_[i] - other.byteBitmap_[i]);
      byteBitmap_[i] = d <= 15 ? static_cast<unsigned char>(d * 16) : 0;
    }
  } else {
    for (int i = 0; i < bitmapElements_; ++i) {
      float d = floatBitmap_[i] - other.floatBitmap_[i];
      if (d < 0) d = -d;
      floatBitmap_[i] = d > 15 ? 256.0f : d * 16;
    }
  }
  return *this;
}

}  // namespace Oculomata
