#pragma once
// OpenGL entry points beyond opengl32's 1.1 set, fetched with wglGetProcAddress for the
// context current on the calling thread. Main thread only.
#include "platform_gl.h"

namespace Oculomata {
namespace GLExtensions {

// Framebuffer-object entry points; all null when the driver has none.
struct Framebuffers {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  // True when every entry point above was found.
  bool complete() const;
};

// The framebuffer entry points of the current context (fetched on first use per context).
const Framebuffers& framebuffers();
// Asks the current context to wait for n retraces per swap; false where it cannot.
bool setSwapInterval(int n);
// Drops everything kept for context (entry points, auxiliary buffers); call before deleting it.
void forgetContext(HGLRC context);
// Drops the auxiliary buffers kept for context (defined with the auxiliary buffers).
void forgetAuxBuffers(HGLRC context);

}  // namespace GLExtensions
}  // namespace Oculomata
