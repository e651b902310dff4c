// Two extra colour buffers of the canvas, made as framebuffer objects of the window's size
// (the drivers we meet offer no auxiliary buffers of their own). Main thread only, with the
// canvas context current.
#include "platform/aux_buffers.h"

#include "core/exception.h"
#include "gl_extensions.h"

namespace Oculomata {

namespace {
// The buffers of one context; rebuilt when another context becomes current.
struct AuxState {
  HGLRC owner = nullptr;
  // False for the current owner means the buffers could not be made; they are not tried again
  // while that owner is recorded.
  bool usable = false;
  GLuint framebuffer[2] = {0, 0};
  GLuint renderbuffer[2] = {0, 0};
  GLsizei width = 0;
  GLsizei height = 0;
};
AuxState aux;

bool windowSize(GLsizei& width, GLsizei& height) {
  RECT area;
  HWND window = WindowFromDC(wglGetCurrentDC());
  if (!window || !GetClientRect(window, &area)) return false;
  width = area.right - area.left;
  height = area.bottom - area.top;
  return width > 0 && height > 0;
}

// Expects aux.width and aux.height to be set already. Saves the bindings, clear colour and scissor
// test and puts them back at the end, so a first use in the middle of drawing does not disturb the
// caller.
void build(const GLExtensions::Framebuffers& fb) {
  GLint drawBinding = 0, readBinding = 0, renderBinding = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderBinding);
  GLfloat clearColor[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
  // glClear obeys the scissor box, so the test must be off for the whole buffer to be cleared.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

  fb.genFramebuffers(2, aux.framebuffer);
  fb.genRenderbuffers(2, aux.renderbuffer);
  aux.usable = true;
  for (int i = 0; i < 2; ++i) {
    fb.bindRenderbuffer(GL_RENDERBUFFER, aux.renderbuffer[i]);
    fb.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, aux.width, aux.height);
    fb.bindFramebuffer(GL_FRAMEBUFFER, aux.framebuffer[i]);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               aux.renderbuffer[i]);
    if (fb.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // One incomplete framebuffer gives up both, including one already completed.
      aux.usable = false;
      break;
    }
    // A new buffer starts black, like a freshly cleared back buffer.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!aux.usable) {
    fb.deleteFramebuffers(2, aux.framebuffer);
    fb.deleteRenderbuffers(2, aux.renderbuffer);
    aux.framebuffer[0] = aux.framebuffer[1] = aux.renderbuffer[0] = aux.renderbuffer[1] = 0;
  }

  glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  fb.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderBinding));
  // Draw and read are restored apart, since binding GL_FRAMEBUFFER above set both and they may
  // have differed.
  fb.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
  fb.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
}

// The buffers of the current context, built on first use; false where they cannot exist.
bool ensure() {
  HGLRC current = wglGetCurrentContext();
  if (!current) return false;
  if (aux.owner == current) return aux.usable;
  // The old names belong to another context and mean nothing in this one, so they are dropped
  // without being deleted.
  aux = AuxState();
  aux.owner = current;
  const GLExtensions::Framebuffers& fb = GLExtensions::framebuffers();
  if (fb.complete() && windowSize(aux.width, aux.height)) build(fb);
  return aux.usable;
}

// Binds b's framebuffer to target and names its colour buffer.
void bind(GLenum target, AuxBuffers::Buffer b) {
  const bool isAux = b == AuxBuffers::AUX0 || b == AuxBuffers::AUX1;
  // FRONT and BACK skip ensure, so they can be selected even where framebuffer objects are absent.
  if (isAux && !ensure()) {
    throw Exception(typeid(AuxBuffers), "API Error",
                    "Auxiliary buffers are not available on this display.");
  }
  const GLExtensions::Framebuffers& fb = GLExtensions::framebuffers();
  GLenum colour = GL_BACK;
  GLuint name = 0;
  if (isAux) {
    name = aux.framebuffer[b == AuxBuffers::AUX0 ? 0 : 1];
    colour = GL_COLOR_ATTACHMENT0;
  } else if (b == AuxBuffers::FRONT) {
    colour = GL_FRONT;
  }
  if (fb.bindFramebuffer) fb.bindFramebuffer(target, name);
  // The draw and read buffer choices are stored per framebuffer, so this must follow the binding:
  // GL_COLOR_ATTACHMENT0 is an error on the window's framebuffer, and GL_BACK on a framebuffer
  // object.
  if (target == GL_DRAW_FRAMEBUFFER) {
    glDrawBuffer(colour);
  } else {
    glReadBuffer(colour);
  }
}
}  // namespace

void AuxBuffers::selectDraw(Buffer b) { bind(GL_DRAW_FRAMEBUFFER, b); }

void AuxBuffers::selectRead(Buffer b) { bind(GL_READ_FRAMEBUFFER, b); }

void AuxBuffers::selectDefault() {
  selectDraw(BACK);
  selectRead(BACK);
}

void AuxBuffers::copyWhole(Buffer from, Buffer to) {
  if (from != to) {
    // Checked even for FRONT to BACK, as the size to copy is known only once the buffers are
    // built.
    if (!ensure()) {
      throw Exception(typeid(AuxBuffers), "API Error",
                      "Auxiliary buffers are not available on this display.");
    }
    selectRead(from);
    selectDraw(to);
    // The scissor box would also clip the destination of a blit.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    GLExtensions::framebuffers().blitFramebuffer(0, 0, aux.width, aux.height, 0, 0, aux.width,
                                                 aux.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
  }
  // Runs for equal buffers as well, so the caller's earlier selection is replaced by BACK either
  // way.
  selectDefault();
}

bool AuxBuffers::available() { return ensure(); }

// Must run before the context's handle can be reused: a new context with the same handle would
// make ensure take the old names for its own. The GL objects are deleted only while their context
// is current; otherwise the record alone is cleared.
void GLExtensions::forgetAuxBuffers(HGLRC context) {
  if (aux.owner != context) return;
  if (aux.usable && wglGetCurrentContext() == context) {
    const Framebuffers& fb = framebuffers();
    fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    fb.deleteFramebuffers(2, aux.framebuffer);
    fb.deleteRenderbuffers(2, aux.renderbuffer);
  }
  aux = AuxState();
}

}  // namespace Oculomata
