#include "image/image.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/exception.h"
#include "image/api_image_properties.h"

namespace Oculomata {

int Environment::ImageByteAlignment = Environment::DEFAULT_IMAGE_BYTE_ALIGNMENT;
// The copy is taken from the same constant, not read from the setting: both are then
// constant-initialised, so an Image made at namespace scope in any other file, before this
// file's dynamic initialisation, already finds the alignment (reading the setting would make
// the copy dynamic, and such an image would divide by a zero alignment).
int Image::lineBytesAlingnment_ = Environment::DEFAULT_IMAGE_BYTE_ALIGNMENT;

const int Image::PixCompSize_[3] = {1, 3, 4};
const int Image::PixPrecSize_[2] = {1, 4};

namespace {
void formatError(const char* message) { throw Exception(typeid(Image), "FORMAT ERROR", message); }
}  // namespace

void Image::toEmpty() {
  apiProperties_ = nullptr;
  width_ = 0;
  height_ = 0;
  components_ = RGB;
  precision_ = BYTE;
  hasBitmap_ = false;
  quickened_ = false;
  floatBitmap_ = nullptr;
  byteBitmap_ = nullptr;
  pixelBytes_ = 0;
  lineBytes_ = 0;
  lineElements_ = 0;
  bitmapElements_ = 0;
  vramTop_ = 0;
  vramLeft_ = 0;
  extent_ = Rectangle();
  placement_ = Rectangle();
}

Image::Image() { toEmpty(); }

Image::Image(long width, long height, PixelComponentsCnt components, PixelComponentsPrecision precision) {
  toEmpty();
  set(width, height, components, precision);
}

Image::Image(long width, long height, PixelComponentsPrecision precision) {
  toEmpty();
  set(width, height, RGB, precision);
}

Image::Image(Rectangle r, PixelComponentsCnt components, PixelComponentsPrecision precision) {
  toEmpty();
  set(r, components, precision);
}

Image::Image(Rectangle r, PixelComponentsPrecision precision) {
  toEmpty();
  set(r, RGB, precision);
}

Image::Image(const Image&) { toEmpty(); }

Image& Image::operator=(const Image&) { return *this; }

void Image::takeFrom(Image& other) noexcept {
  apiProperties_ = other.apiProperties_;
  width_ = other.width_;
  height_ = other.height_;
  components_ = other.components_;
  precision_ = other.precision_;
  hasBitmap_ = other.hasBitmap_;
  quickened_ = other.quickened_;
  floatBitmap_ = other.floatBitmap_;
  byteBitmap_ = other.byteBitmap_;
  pixelBytes_ = other.pixelBytes_;
  lineBytes_ = other.lineBytes_;
  lineElements_ = other.lineElements_;
  bitmapElements_ = other.bitmapElements_;
  vramTop_ = other.vramTop_;
  vramLeft_ = other.vramLeft_;
  extent_ = other.extent_;
  placement_ = other.placement_;
  other.toEmpty();
}

Image::Image(Image&& other) noexcept { takeFrom(other); }

Image& Image::operator=(Image&& other) noexcept {
  if (this == &other) return *this;
  release();
  takeFrom(other);
  return *this;
}

Image::~Image() { release(); }

Image& Image::set(long width, long height, PixelComponentsCnt components, PixelComponentsPrecision precision) {
  if (hasBitmap_) throw Exception(typeid(Image), "Memory Error", "Image object already has its bitmap.");
  // New pixels are not in the accelerator buffer yet.
  quickened_ = false;
  if (width <= 0) formatError("The specified width is illegal");
  width_ = width;
  if (height <= 0) formatError("The specified height is illegal");
  height_ = height;
  if (components < GRAY || components > RGBA) formatError("The specified pixel component is illegal");
  components_ = components;
  if (precision < BYTE || precision > FLOAT) formatError("The specified precision is illegal");
  precision_ = precision;

  extent_.set(double(width), double(height));
  placement_ = extent_;

  pixelBytes_ = PixCompSize_[components_] * PixPrecSize_[precision_];
  // Sizes are worked out in 64 bits; a buffer whose line or element count does not fit the
  // int fields cannot be addressed and is refused like a failed allocation.
  if (width > INT_MAX / 4) throw Exception(typeid(Image), "Memory Error", "Image failed to allocate memory.");
  const long long align = lineBytesAlingnment_;
  const long long lineBytes = (static_cast<long long>(width) * pixelBytes_ + align - 1) / align * align;
  const long long lineElements = lineBytes / PixPrecSize_[precision_];
  if (lineBytes > INT_MAX || static_cast<long long>(height) > INT_MAX / lineElements)
    throw Exception(typeid(Image), "Memory Error", "Image failed to allocate memory.");
  lineBytes_ = static_cast<int>(lineBytes);
  lineElements_ = static_cast<int>(lineElements);
  bitmapElements_ = static_cast<int>(lineElements * height);

  // Zero-filled, so line padding (never written by drawing) reads as 0. calloc hands large
  // buffers over as fresh zero pages, which take no memory until they are written.
  if (precision_ == BYTE) {
    byteBitmap_ = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bitmapElements_), 1));
    floatBitmap_ = nullptr;
    if (!byteBitmap_) throw Exception(typeid(Image), "Memory Error", "Image failed to allocate memory.");
  } else if (precision_ == FLOAT) {
    floatBitmap_ = static_cast<float*>(std::calloc(static_cast<size_t>(bitmapElements_), sizeof(float)));
    byteBitmap_ = nullptr;
    if (!floatBitmap_) throw Exception(typeid(Image), "Memory Error", "Image failed to allocate memory.");
  } else {
    throw Exception(typeid(Image), "Format Error", "Class Image recieved unknown format for pixels.");
  }

  apiProperties_ = new APIImageProperties();
  apiProperties_->attach();
  hasBitmap_ = true;
  fillBlack();
  return *this;
}

void Image::fillBlack() {
  const Color& black = Color::black;
  if (black.r != 0.0 || black.g != 0.0 || black.b != 0.0 || black.a != 1.0) {
    clear(black);  // the named colour was changed by the program
    return;
  }
  // The buffer is zero-filled already, which is black for every layout but the alpha: the
  // first line gets its alphas, and the other lines are copies of it.
  if (components_ != RGBA) return;
  if (precision_ == BYTE)
    for (long x = 0; x < width_; ++x) byteBitmap_[4 * x + 3] = 255;
  else
    for (long x = 0; x < width_; ++x) floatBitmap_[4 * x + 3] = 1.0f;
  unsigned char* bytes = precision_ == BYTE ? byteBitmap_ : reinterpret_cast<unsigned char*>(floatBitmap_);
  for (long line = 1; line < height_; ++line)
    std::memcpy(bytes + line * long(lineBytes_), bytes, static_cast<size_t>(lineBytes_));
}

Image& Image::set(long width, long height, PixelComponentsPrecision precision) {
  return set(width, height, RGB, precision);
}

namespace {
// A rectangle's size truncated to an integer; sizes beyond the long range (or NaN) are
// pinned so that set() refuses them instead of converting out of range.
long truncatedSize(double v) {
  if (!(v > 0)) return 0;
  if (v >= 9.0e18) return LONG_MAX;
  return static_cast<long>(v);
}
}  // namespace

Image& Image::set(Rectangle r, PixelComponentsCnt components, PixelComponentsPrecision precision) {
  return set(truncatedSize(r.getWidth()), truncatedSize(r.getHeight()), components, precision);
}

Image& Image::set(Rectangle r, PixelComponentsPrecision precision) { return set(r, RGB, precision); }

Image& Image::release() {
  // The accelerator mark goes with the pixels, bitmap or not.
  quickened_ = false;
  if (!hasBitmap_) return *this;
  apiProperties_->detach();
  delete apiProperties_;
  std::free(byteBitmap_);
  std::free(floatBitmap_);
  toEmpty();
  return *this;
}

void* Image::getbitmap(PixelComponentsPrecision precision) {
  if (precision == BYTE) return byteBitmap_;
  if (precision == FLOAT) return floatBitmap_;
  return nullptr;
}

Image& Image::centering(double x, double y) {
  placement_.centering(x, y);
  return *this;
}

Image& Image::shift(double dx, double dy) {
  placement_.shift(dx, dy);
  return *this;
}

}  // namespace Oculomata
