#include "aux_framebuffer.h"

#include "platform_gl.h"  // first: it asks for the entry points the GL headers declare

#include <GL/glx.h>
#include <X11/Xutil.h>

#include "platform/aux_buffers.h"

namespace Oculomata {

namespace {
// The framebuffer of the context that is current; set and cleared by the platform
// canvas on the main thread.
AuxFramebuffer* current = nullptr;

GLenum attachment(AuxBuffers::Buffer b) {
  return b == AuxBuffers::AUX0 ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT1;
}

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

bool isAux(AuxBuffers::Buffer b) { return b == AuxBuffers::AUX0 || b == AuxBuffers::AUX1; }

// Binds what b needs on one side (GL_DRAW_FRAMEBUFFER or GL_READ_FRAMEBUFFER); false when
// b is an aux buffer and none exists.
bool bind(GLenum side, AuxBuffers::Buffer b) {
  if (isAux(b)) {
    if (!current || !current->complete) return false;
    glBindFramebuffer(side, current->framebuffer);
    if (side == GL_DRAW_FRAMEBUFFER)
      glDrawBuffer(attachment(b));
    else
      glReadBuffer(attachment(b));
    return true;
  }
  glBindFramebuffer(side, 0);
  if (b == AuxBuffers::FRONT && side == GL_DRAW_FRAMEBUFFER && current) current->refreshFront();
  const GLenum buffer = b == AuxBuffers::FRONT ? GL_FRONT : GL_BACK;
  if (side == GL_DRAW_FRAMEBUFFER)
    glDrawBuffer(buffer);
  else
    glReadBuffer(buffer);
  return true;
}
}  // namespace

bool AuxFramebuffer::create(int w, int h) {
  width = w;
  height = h;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(2, renderbuffers);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  for (int i = 0; i < 2; ++i) {
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER,
                              renderbuffers[i]);
  }
  complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // Start both buffers transparent black rather than undefined.
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, both);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The first blit of each direction is slow on software renderers (it builds its
    // program); pay for that now rather than in the first timed frame.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFinish();
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  return complete;
}

void AuxFramebuffer::destroy() {
  if (current == this) current = nullptr;
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (renderbuffers[0]) glDeleteRenderbuffers(2, renderbuffers);
  framebuffer = 0;
  renderbuffers[0] = renderbuffers[1] = 0;
  complete = false;
}

void AuxFramebuffer::attachWindow(::Display* d, Window w) {
  display = d;
  window = w;
  frontIsCopy = frontBufferIsCopy(d, w);
  frontStale = frontIsCopy;
}

void AuxFramebuffer::refreshFront() {
  if (!frontIsCopy || !frontStale || !display || !window) return;
  frontStale = false;
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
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

void AuxFramebuffer::activate(AuxFramebuffer* fb) { current = fb; }
AuxFramebuffer* AuxFramebuffer::active() { return current; }

void AuxBuffers::selectDraw(Buffer b) {
  if (!bind(GL_DRAW_FRAMEBUFFER, b)) bind(GL_DRAW_FRAMEBUFFER, BACK);
}

void AuxBuffers::selectRead(Buffer b) {
  if (!bind(GL_READ_FRAMEBUFFER, b)) bind(GL_READ_FRAMEBUFFER, BACK);
}

void AuxBuffers::selectDefault() {
  bind(GL_DRAW_FRAMEBUFFER, BACK);
  bind(GL_READ_FRAMEBUFFER, BACK);
}

void AuxBuffers::copyWhole(Buffer from, Buffer to) {
  if (!current) return;
  if ((isAux(from) || isAux(to)) && !current->complete) return;
  bind(GL_READ_FRAMEBUFFER, from);
  bind(GL_DRAW_FRAMEBUFFER, to);
  // A blit copies the pixels as they are: no blending, alpha test or raster position.
  glPushAttrib(GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, current->width, current->height, 0, 0, current->width, current->height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glPopAttrib();
  if (to == FRONT) glFlush();
  selectDefault();
}

bool AuxBuffers::available() { return current && current->complete; }

}  // namespace Oculomata
