// Reading a screen rectangle of a canvas into an image.
#include "platform_gl.h"

#include "canvas/canvas.h"
#include "image/image.h"

namespace Oculomata {

void Canvas::to(Image& image, const Rectangle& r) {
  if (r.getWidth() > image.getWidth() || r.getHeight() > image.getHeight()) {
    image.release();
    image.set(r, Image::RGB, Image::BYTE);
  }
  const Image::PixelComponentsCnt components = image.getComponents();
  const Image::PixelComponentsPrecision precision = image.getPrecision();
  // Canvas row b is window row height - 1 - b (window rows count from the bottom), so the
  // rectangle's bottom row is where the read starts.
  glReadPixels(static_cast<GLint>(r.left), static_cast<GLint>(getHeight() - 1 - r.bottom),
               static_cast<GLsizei>(r.getWidth()), static_cast<GLsizei>(r.getHeight()),
               Image::PixCompGL_[components], Image::PixPrecGL_[precision], image.getbitmap(precision));
}

}  // namespace Oculomata
