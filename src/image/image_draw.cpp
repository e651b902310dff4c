// Drawing images on the default canvas, and quickening them into the accelerator buffer.
#include "platform_gl.h"

#include <algorithm>

#include "canvas/display.h"
#include "image/api_image_properties.h"
#include "image/image.h"
#include "platform/aux_buffers.h"

namespace Oculomata {

const unsigned int Image::PixCompGL_[3] = {GL_LUMINANCE, GL_RGB, GL_RGBA};
const unsigned int Image::PixPrecGL_[2] = {GL_UNSIGNED_BYTE, GL_FLOAT};

Image& Image::centering() {
  placement_.centering();
  return *this;
}

namespace {
// Puts the raster position at canvas point (x, y), also outside the canvas. A position set
// outside the view is invalid and the next pixel transfer draws nothing, so a point off the
// left or bottom edge is reached from the nearest point inside the canvas by a move of
// whole pixels (an empty bitmap), which leaves the position valid; the transfer is then
// clipped to the canvas like any drawing.
void rasterAt(long x, long y) {
  const long w = Display::getWidth(), h = Display::getHeight();
  const long inX = std::clamp(x, 0L, std::max(w - 1, 0L));
  const long inY = std::clamp(y, 0L, std::max(h - 1, 0L));
  glRasterPos2d(static_cast<double>(inX), static_cast<double>(inY));
  // Window rows grow upwards, canvas rows downwards.
  if (inX != x || inY != y)
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(x - inX), static_cast<GLfloat>(inY - y), nullptr);
}
}  // namespace

Image& Image::draw(int x, int y) {
  // The image's lower-left corner.
  rasterAt(x, y + height_);
  if (quickened_) {
    // A buffer-to-buffer copy of the pixels taken at quickening, never blended.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_BLEND);
    AuxBuffers::selectRead(AuxBuffers::AUX1);
    AuxBuffers::selectDraw(AuxBuffers::BACK);
    glCopyPixels(vramLeft_, Display::getHeight() - vramTop_ - static_cast<int>(height_),
                 static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_COLOR);
    // Reads (Canvas::to, copy) go on coming from the back buffer.
    AuxBuffers::selectRead(AuxBuffers::BACK);
    glPopAttrib();
  } else if (components_ == RGBA) {
    GLint src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    displaying();
    glPopAttrib();
    glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
  } else {
    displaying();
  }
  return *this;
}

Image& Image::draw() {
  return draw(static_cast<int>(placement_.left), static_cast<int>(placement_.top));
}

Image& Image::displaying() {
  if (!hasBitmap_) return *this;
  const void* pixels = precision_ == BYTE ? static_cast<const void*>(byteBitmap_)
                                          : static_cast<const void*>(floatBitmap_);
  glDrawPixels(static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), PixCompGL_[components_],
               PixPrecGL_[precision_], pixels);
  return *this;
}

Image& Image::quicken() {
  // An empty image has nothing to copy; it stays unquickened, so that pixels it gets later
  // are drawn from main memory (or quickened then) instead of from an empty region.
  if (quickened_ || !hasBitmap_) return *this;
  APIImageProperties::regist(Display::getWidth(), Display::getHeight(), static_cast<int>(width_),
                             static_cast<int>(height_), vramLeft_, vramTop_);
  glDisable(GL_BLEND);
  AuxBuffers::selectDraw(AuxBuffers::AUX1);
  for (long y = 0; y < height_; ++y)
    for (long x = 0; x < width_; ++x)
      Display::pix(static_cast<double>(x + vramLeft_), static_cast<double>(y + vramTop_),
                   storedPix(static_cast<int>(x), static_cast<int>(y)));
  AuxBuffers::selectDraw(AuxBuffers::BACK);
  glEnable(GL_BLEND);
  quickened_ = true;
  return *this;
}

}  // namespace Oculomata
