#pragma once
// Off-screen pixel buffers in main memory: grey, RGB or RGBA pixels of bytes or floats,
// stored bottom line first with lines padded to the image alignment, ready for the
// renderer's pixel transfers.
#include <string>

#include "core/color.h"
#include "core/point.h"
#include "core/rectangle.h"
#include "image/environment.h"

namespace Oculomata {

class APIImageProperties;
class Matrix;

class Image {
public:
  // The components a pixel holds: grey, red-green-blue, or those and alpha.
  enum PixelComponentsCnt { GRAY = 0, RGB = 1, RGBA = 2 };
  // How each component is stored: one byte, or a float.
  enum PixelComponentsPrecision { BYTE = 0, FLOAT = 1 };

  // Components per pixel, indexed by PixelComponentsCnt: {1, 3, 4}.
  static const int PixCompSize_[3];
  // Bytes per component, indexed by PixelComponentsPrecision: {1, 4}.
  static const int PixPrecSize_[2];
  // Renderer pixel formats per layout: luminance, RGB, RGBA.
  static const unsigned int PixCompGL_[3];
  // Renderer component types per precision: unsigned byte, float.
  static const unsigned int PixPrecGL_[2];
  // Line alignment in bytes, copied from Environment::ImageByteAlignment at start-up.
  static int lineBytesAlingnment_;

  // Empty image.
  Image();
  // Allocated image, filled with black; throws like set().
  Image(long width, long height, PixelComponentsCnt components, PixelComponentsPrecision precision);
  Image(long width, long height, PixelComponentsPrecision precision);
  Image(Rectangle r, PixelComponentsCnt components, PixelComponentsPrecision precision);
  Image(Rectangle r, PixelComponentsPrecision precision);
  // An empty image: nothing is copied, so no two images share a buffer.
  Image(const Image&);
  // Does nothing: the target keeps its own contents.
  Image& operator=(const Image&);
  // Takes over the other image's buffer, platform handle and accelerator region; the other
  // is left empty.
  Image(Image&& other) noexcept;
  // Releases this image's buffer, then takes over the other's as the move constructor does.
  Image& operator=(Image&& other) noexcept;
  // Releases the buffer.
  ~Image();

  // Validates, allocates and fills with black; throws if a bitmap already exists or an argument is bad.
  Image& set(long width, long height, PixelComponentsCnt components, PixelComponentsPrecision precision);
  // RGB with the given precision.
  Image& set(long width, long height, PixelComponentsPrecision precision);
  // Size of the rectangle (its width and height truncated).
  Image& set(Rectangle r, PixelComponentsCnt components, PixelComponentsPrecision precision);
  Image& set(Rectangle r, PixelComponentsPrecision precision);
  // Frees the buffer and returns to the empty state; a quickened region stays taken.
  Image& release();

  // Writes one pixel; coordinates are not checked (0 <= x < width, 0 <= y < height).
  Image& pix(long x, long y, Color c);
  // Same, at the point truncated toward zero.
  Image& pix(const Point& p, Color c);
  // Fills the rectangle clipped to the image, edges inclusive.
  Image& rect(const Rectangle& r, Color c);
  Image& fillRect(const Rectangle& r, Color c);
  // Fills the whole image.
  Image& clear(Color c);
  // Reads one pixel back as a colour (built like any colour: clamped, gamma applied).
  Color getPix(int x, int y) const;
  // The raw buffer of that precision (null when the image has the other precision).
  void* getbitmap(PixelComponentsPrecision precision);
  // Difference of every component, padding included, for images of one format: bytes become
  // ((own - other) mod 256) x 16 when that is at most 15, else 0; floats |own - other| x 16,
  // or 256 when it exceeds 15. Throws "Format Error" for another format or size.
  Image& operator-=(Image& other);

  // The size in pixels.
  double getWidth() const { return double(width_); }
  double getHeight() const { return double(height_); }
  // Half the size in integer division.
  double getHcenter() const { return double(width_ / 2); }
  double getVcenter() const { return double(height_ / 2); }
  Point getCenter() const { return Point(double(width_ / 2), double(height_ / 2)); }
  PixelComponentsCnt getComponents() const { return components_; }
  PixelComponentsPrecision getPrecision() const { return precision_; }
  bool hasBitmap() const { return hasBitmap_; }
  bool isQuickened() const { return quickened_; }
  int getLineBytes() const { return lineBytes_; }
  int getLineElements() const { return lineElements_; }
  int getPixelBytes() const { return pixelBytes_; }
  int getBitmapElements() const { return bitmapElements_; }
  int getVramLeft() const { return vramLeft_; }
  int getVramTop() const { return vramTop_; }
  const Rectangle& getPlacement() const { return placement_; }

  // Centres the placement on the default canvas.
  Image& centering();
  // Centres the placement on (x, y).
  Image& centering(double x, double y);
  // Moves the placement.
  Image& shift(double dx, double dy);

  // Draws with the top-left corner at canvas point (x, y); RGBA images are blended.
  Image& draw(int x, int y);
  Image& display(int x, int y) { return draw(x, y); }
  // Draws at the placement.
  Image& draw();
  Image& display() { return draw(); }
  // The raw pixel transfer at the current raster position.
  Image& displaying();
  // Copies the pixels once into the off-screen accelerator buffer; later draws copy from there.
  // Does nothing for an empty image; release() and set() clear the mark.
  Image& quicken();

  // Largest image load() accepts, in pixels (8192 x 8192, for example): a file whose header
  // claims more is refused with "Image failed to allocate memory." before anything is
  // allocated, so a tiny file cannot make it reserve gigabytes. (A side over 1,000,000 pixels
  // is refused earlier, as "The requested file is not PNG.".)
  static constexpr long maxLoadPixels = 1L << 26;

  // Loads a PNG file (chosen by the extension "png"); the image is released first. Files of
  // more than maxLoadPixels pixels are refused.
  Image& load(std::string path);
  Image& load(const char* path);
  // Saves a BYTE image as a PNG file (chosen by the extension "png").
  Image& save(std::string path);
  Image& save(const char* path);

  // Grey picture from one matrix: element (i, j) becomes pixel (j - 1, i - 1).
  void from(const Matrix& m);
  // Colour picture from red, green and blue matrices of one size.
  void from(const Matrix& r, const Matrix& g, const Matrix& b);
  // Colour picture with alpha from four matrices of one size.
  void from(const Matrix& r, const Matrix& g, const Matrix& b, const Matrix& a);

private:
  // Component index of pixel (x, y): bottom line first.
  long index(long x, long y) const {
    return (height_ - 1 - y) * long(lineElements_) + x * PixCompSize_[components_];
  }
  void toEmpty();
  // Makes a freshly allocated (zero-filled) buffer Color::black.
  void fillBlack();
  // The pixel as stored, as the renderer takes it when drawing the buffer: components clamped
  // to [0, 1] (NaN as 0), no gamma applied, alpha 1 without an alpha component.
  Color storedPix(int x, int y) const;
  // Copies every field of other into this image and leaves other empty.
  void takeFrom(Image& other) noexcept;

  APIImageProperties* apiProperties_;
  long width_;
  long height_;
  PixelComponentsCnt components_;
  PixelComponentsPrecision precision_;
  bool hasBitmap_;
  bool quickened_;
  float* floatBitmap_;
  unsigned char* byteBitmap_;
  int pixelBytes_;
  int lineBytes_;
  int lineElements_;
  int bitmapElements_;
  int vramTop_;
  int vramLeft_;
  Rectangle extent_;
  Rectangle placement_;
};

}  // namespace Oculomata
