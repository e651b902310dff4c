#include "aux_framebuffer.h"

#include "platform/aux_buffers.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {
// The framebuffer of the context that is current; set and cleared by the platform
// canvas on the main thread.
AuxFramebuffer* current = nullptr;

GLenum attachment(AuxBuffers::Buffer b) {
  return b == AuxBuffers::AUX0 ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT1;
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
