// Keeping the back buffer in memory and drawing it back.
#include "canvas/frame_store.h"

#include <cstddef>

#include "canvas/window_space.h"
#include "platform/aux_buffers.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {
// Pixel transfer that changes nothing, and tightly packed RGBA rows.
void plainPixelTransfer() {
  glPixelTransferi(GL_MAP_COLOR, 0);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) glPixelTransferf(scale, 1.0f);
  for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) glPixelTransferf(bias, 0.0f);
  glPixelZoom(1.0f, 1.0f);
}

void plainPixelStore(GLenum alignment, GLenum rowLength, GLenum skipRows, GLenum skipPixels) {
  glPixelStorei(alignment, 4);
  glPixelStorei(rowLength, 0);
  glPixelStorei(skipRows, 0);
  glPixelStorei(skipPixels, 0);
}
}  // namespace

void FrameStore::reserve(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

void FrameStore::keep() {
  if (pixels_.empty()) return;
  AuxBuffers::selectDefault();
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  plainPixelTransfer();
  plainPixelStore(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  glPopClientAttrib();
  glPopAttrib();
}

void FrameStore::restore() const {
  if (pixels_.empty()) return;
  AuxBuffers::selectDefault();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST,
                     GL_COLOR_LOGIC_OP, GL_DITHER, GL_FOG, GL_TEXTURE_1D, GL_TEXTURE_2D})
    glDisable(cap);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  plainPixelTransfer();
  plainPixelStore(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS);
  {
    // The raster position goes to the window's lower-left corner through matrices of our own.
    const WindowSpace window(width_, height_);
    glRasterPos2i(0, 0);
    glDrawPixels(width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }
  glPopClientAttrib();
  glPopAttrib();  // also the matrix mode, the viewport and the raster position
}

}  // namespace Oculomata
