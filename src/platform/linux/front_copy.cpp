#include "front_copy.h"

#include "platform_gl.h"  // first: it asks for the entry points the GL headers declare

#include <GL/glx.h>
#include <X11/Xutil.h>

namespace Oculomata {

namespace {
// Whether the front buffer of the context current on window is a client-side copy that
// swaps do not update: after a swap the real front buffer holds what was swapped. The two
// colours are nearly black, so the probe does not show; both buffers are cleared later.
bool frontBufferIsCopy(::Display* display, Window window) {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDrawBuffer(GL_FRONT);
  glClearColor(0.0f, 0.0f, 1.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  glDrawBuffer(GL_BACK);
  glClearColor(0.0f, 0.0f, 2.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glXSwapBuffers(display, window);
  glFinish();
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glPopClientAttrib();
  glPopAttrib();
  return pixel[2] != 2;
}
}  // namespace

void WindowFrontCopy::attach(AuxFramebuffer& aux, ::Display* display, Window window) {
  display_ = display;
  window_ = window;
  aux.frontIsCopy = frontBufferIsCopy(display, window);
  aux.frontStale = aux.frontIsCopy;
  aux.frontCopy = this;
}

void WindowFrontCopy::load(int width, int height) {
  if (!display_ || !window_) return;
  XImage* image = XGetImage(display_, window_, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return;
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
      image->green_mask == 0xff00 && image->blue_mask == 0xff) {
    // Rows come top first: draw them downwards from the top-left corner, as they are.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDrawBuffer(GL_FRONT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, image->bytes_per_line / 4);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelZoom(1.0f, -1.0f);
    glWindowPos2i(0, height);
    glDrawPixels(width, height, GL_BGRA, GL_UNSIGNED_BYTE, image->data);
    glPopClientAttrib();
    glPopAttrib();
  }
  XDestroyImage(image);
}

}  // namespace Oculomata
