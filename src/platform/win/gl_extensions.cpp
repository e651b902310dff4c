// Fetching OpenGL entry points through WGL, once per context.
#include "gl_extensions.h"

namespace Oculomata {
namespace GLExtensions {

namespace {
// The context the cached entry points belong to, and the cache. Main thread only.
HGLRC cachedContext = nullptr;
Framebuffers cached;

// Tries the core name first, then the EXT one if given. The result is null when neither is found,
// and it belongs to the context current during the call.
template <typename F>
F fetch(const char* name, const char* extName) {
  PROC p = wglGetProcAddress(name);
  if (!p && extName) p = wglGetProcAddress(extName);
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}
}  // namespace

// Blitting came as a separate extension from the other EXT framebuffer calls, so a driver may
// supply nine of these pointers and still fail here.
bool Framebuffers::complete() const {
  return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferRenderbuffer &&
         checkFramebufferStatus && genRenderbuffers && deleteRenderbuffers && bindRenderbuffer &&
         renderbufferStorage && blitFramebuffer;
}

// The reference is to the one shared cache, so its contents change when this is called again under
// another context; callers should not hold it across a context switch.
const Framebuffers& framebuffers() {
  HGLRC current = wglGetCurrentContext();
  // Only the latest context is remembered: going from A to B and back to A fetches everything
  // again. With no context current the cache is left all null. A context lacking these functions
  // is still remembered, so its failed lookups are not repeated on each call.
  if (current != cachedContext) {
    cached = Framebuffers();
    cachedContext = current;
    if (current) {
      cached.genFramebuffers =
          fetch<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers", "glGenFramebuffersEXT");
      cached.deleteFramebuffers =
          fetch<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers", "glDeleteFramebuffersEXT");
      cached.bindFramebuffer =
          fetch<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer", "glBindFramebufferEXT");
      cached.framebufferRenderbuffer = fetch<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
          "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
      cached.checkFramebufferStatus = fetch<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
          "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
      cached.genRenderbuffers =
          fetch<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers", "glGenRenderbuffersEXT");
      cached.deleteRenderbuffers =
          fetch<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
      cached.bindRenderbuffer =
          fetch<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer", "glBindRenderbufferEXT");
      cached.renderbufferStorage = fetch<PFNGLRENDERBUFFERSTORAGEPROC>(
          "glRenderbufferStorage", "glRenderbufferStorageEXT");
      cached.blitFramebuffer =
          fetch<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer", "glBlitFramebufferEXT");
    }
  }
  return cached;
}

bool setSwapInterval(int n) {
  using SwapIntervalProc = BOOL(WINAPI*)(int);
  // Looked up on every call rather than cached, so it always matches the current context. The name
  // already carries its EXT suffix, hence no second name; a null result makes the function return
  // false.
  auto swapInterval = fetch<SwapIntervalProc>("wglSwapIntervalEXT", nullptr);
  return swapInterval && swapInterval(n);
}

void forgetContext(HGLRC context) {
  forgetAuxBuffers(context);
  // A later context may be given the same handle value as a deleted one. If the old handle stayed
  // here, framebuffers() would take the new context for the old and return its stale pointers.
  // When another context owns the cache, its entries are kept.
  if (context == cachedContext) {
    cached = Framebuffers();
    cachedContext = nullptr;
  }
}

}  // namespace GLExtensions
}  // namespace Oculomata
