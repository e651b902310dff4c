// The canvas's auxiliary buffers as a framebuffer object, and AuxBuffers on top of them.
#include "platform/aux_framebuffer.h"

#include "core/exception.h"
#include "platform/aux_buffers.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {
// The framebuffer of the context that is current; set and cleared by the platform
// canvas on the main thread.
AuxFramebuffer* current = nullptr;
// The framebuffer that stands for BACK, 0 for the window's own back buffer. Main thread only.
unsigned int backTarget = 0;

[[noreturn]] void unavailable() {
  throw Exception(typeid(AuxBuffers), "API Error", "Auxiliary buffers are not available on this display.");
}

GLenum attachment(AuxBuffers::Buffer b) {
  return b == AuxBuffers::AUX0 ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT1;
}

bool isAux(AuxBuffers::Buffer b) { return b == AuxBuffers::AUX0 || b == AuxBuffers::AUX1; }

// Binds what b needs on one side (GL_DRAW_FRAMEBUFFER or GL_READ_FRAMEBUFFER).
void bind(GLenum side, AuxBuffers::Buffer b) {
  const GLFramebufferCalls& gl = glFramebufferCalls();
  if (isAux(b)) {
    if (!current || !current->complete) unavailable();
    gl.bindFramebuffer(side, current->framebuffer);
    if (side == GL_DRAW_FRAMEBUFFER)
      glDrawBuffer(attachment(b));
    else
      glReadBuffer(attachment(b));
    return;
  }
  if (b == AuxBuffers::BACK && backTarget) {
    gl.bindFramebuffer(side, backTarget);
    if (side == GL_DRAW_FRAMEBUFFER)
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
    else
      glReadBuffer(GL_COLOR_ATTACHMENT0);
    return;
  }
  if (gl.bindFramebuffer) gl.bindFramebuffer(side, 0);
  if (b == AuxBuffers::FRONT && side == GL_DRAW_FRAMEBUFFER && current) current->refreshFront();
  const GLenum buffer = b == AuxBuffers::FRONT ? GL_FRONT : GL_BACK;
  if (side == GL_DRAW_FRAMEBUFFER)
    glDrawBuffer(buffer);
  else
    glReadBuffer(buffer);
}
}  // namespace

bool AuxFramebuffer::create(int w, int h) {
  width = w;
  height = h;
  complete = false;
  const GLFramebufferCalls& gl = glFramebufferCalls();
  if (!gl.complete() || w <= 0 || h <= 0) return false;
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  gl.genFramebuffers(1, &framebuffer);
  gl.genRenderbuffers(2, renderbuffers);
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  for (int i = 0; i < 2; ++i) {
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, renderbuffers[i]);
  }
  complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // Start both buffers transparent black rather than undefined.
    glClearColor(0, 0, 0, 0);
    for (GLenum a : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}) {
      glDrawBuffer(a);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // The first blit of each direction is slow on software renderers (it builds its
    // program); pay for that now rather than in the first timed frame.
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.blitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    gl.blitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFinish();
  }
  gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  glPopAttrib();
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  if (!complete) destroy();
  return complete;
}

void AuxFramebuffer::destroy() {
  if (current == this) current = nullptr;
  const GLFramebufferCalls& gl = glFramebufferCalls();
  if (framebuffer && gl.deleteFramebuffers) gl.deleteFramebuffers(1, &framebuffer);
  if (renderbuffers[0] && gl.deleteRenderbuffers) gl.deleteRenderbuffers(2, renderbuffers);
  framebuffer = 0;
  renderbuffers[0] = renderbuffers[1] = 0;
  complete = false;
}

void AuxFramebuffer::refreshFront() {
  if (!frontIsCopy || !frontStale || !frontCopy) return;
  frontStale = false;
  frontCopy->load(width, height);
}

void AuxFramebuffer::activate(AuxFramebuffer* fb) { current = fb; }
AuxFramebuffer* AuxFramebuffer::active() { return current; }
void AuxFramebuffer::redirectBack(unsigned int framebuffer) { backTarget = framebuffer; }
unsigned int AuxFramebuffer::redirectedBack() { return backTarget; }

void AuxBuffers::selectDraw(Buffer b) { bind(GL_DRAW_FRAMEBUFFER, b); }

void AuxBuffers::selectRead(Buffer b) { bind(GL_READ_FRAMEBUFFER, b); }

void AuxBuffers::selectDefault() {
  bind(GL_DRAW_FRAMEBUFFER, BACK);
  bind(GL_READ_FRAMEBUFFER, BACK);
}

void AuxBuffers::copyWhole(Buffer from, Buffer to) {
  if (!current) return;
  if (from != to) {
    const GLFramebufferCalls& gl = glFramebufferCalls();
    if (((isAux(from) || isAux(to)) && !current->complete) || !gl.blitFramebuffer) unavailable();
    bind(GL_READ_FRAMEBUFFER, from);
    bind(GL_DRAW_FRAMEBUFFER, to);
    // A blit copies the pixels as they are: no blending, alpha test or raster position.
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    gl.blitFramebuffer(0, 0, current->width, current->height, 0, 0, current->width, current->height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
    if (to == FRONT) glFlush();
  }
  selectDefault();
}

bool AuxBuffers::available() { return current && current->complete; }

}  // namespace Oculomata
