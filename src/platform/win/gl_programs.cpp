// Program and framebuffer entry points on Windows: opengl32 exports OpenGL 1.1 only, so they
// are fetched through WGL for the current context, once per context.
#include "platform/gl_programs.h"

#include "gl_extensions.h"

namespace Oculomata {

namespace {
// The context the cached entry points belong to, and the cache. Main thread only.
HGLRC cachedContext = nullptr;
// One set serves one context at a time: going from context A to B and back to A fetches three
// times.
GLProgramCalls cachedPrograms;
GLFramebufferCalls cachedFramebuffers;
GLTextureCalls cachedTextures;

// Fetches name, or where the driver lacks it, extName (null for none).
template <typename F>
void fetch(F& f, const char* name, const char* extName = nullptr) {
  // WGL looks names up for the current context and gives null without one, so follow() fetches
  // only after it has seen a context.
  PROC p = wglGetProcAddress(name);
  if (!p && extName) p = wglGetProcAddress(extName);
  f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

// No fallback names here: an entry point the driver lacks stays null, and glVertexAttribIPointer,
// for one, needs OpenGL 3.0 or an extension.
void fetchPrograms(GLProgramCalls& c) {
  fetch(c.createShader, "glCreateShader");
  fetch(c.shaderSource, "glShaderSource");
  fetch(c.compileShader, "glCompileShader");
  fetch(c.getShaderiv, "glGetShaderiv");
  fetch(c.deleteShader, "glDeleteShader");
  fetch(c.createProgram, "glCreateProgram");
  fetch(c.attachShader, "glAttachShader");
  fetch(c.bindAttribLocation, "glBindAttribLocation");
  fetch(c.linkProgram, "glLinkProgram");
  fetch(c.getProgramiv, "glGetProgramiv");
  fetch(c.deleteProgram, "glDeleteProgram");
  fetch(c.useProgram, "glUseProgram");
  fetch(c.getUniformLocation, "glGetUniformLocation");
  fetch(c.uniform4f, "glUniform4f");
  fetch(c.vertexAttribIPointer, "glVertexAttribIPointer");
  fetch(c.enableVertexAttribArray, "glEnableVertexAttribArray");
  fetch(c.disableVertexAttribArray, "glDisableVertexAttribArray");
  fetch(c.bindBuffer, "glBindBuffer");
}

// Each entry falls back on its own, so one set can mix core and EXT functions. The EXT blit
// belongs to an extension separate from the other EXT names and can be missing while they are
// present.
void fetchFramebuffers(GLFramebufferCalls& c) {
  fetch(c.genFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
  fetch(c.deleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
  fetch(c.bindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
  fetch(c.framebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
  fetch(c.checkFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
  fetch(c.genRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
  fetch(c.deleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
  fetch(c.bindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
  fetch(c.renderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
  fetch(c.blitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT");
}

// Only the first two have an extension name to fall back on; the uniform setters are core names,
// as in fetchPrograms().
void fetchTextures(GLTextureCalls& c) {
  fetch(c.activeTexture, "glActiveTexture", "glActiveTextureARB");
  fetch(c.framebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
  fetch(c.uniform1i, "glUniform1i");
  fetch(c.uniform1f, "glUniform1f");
  fetch(c.uniform3f, "glUniform3f");
}

// Makes the cache that of the current context.
void follow() {
  HGLRC current = wglGetCurrentContext();
  // The usual path: while the context stays the same, a call costs one handle comparison.
  if (current == cachedContext) return;
  // Emptied before the null check below, so that with no context current callers do not get the
  // pointers of the previous one.
  cachedPrograms = GLProgramCalls();
  cachedFramebuffers = GLFramebufferCalls();
  cachedTextures = GLTextureCalls();
  cachedContext = current;
  if (!current) return;
  fetchPrograms(cachedPrograms);
  fetchFramebuffers(cachedFramebuffers);
  fetchTextures(cachedTextures);
}
}  // namespace

// The reference is to the shared cache, whose contents change when any of the three getters runs
// under another context. Ask again after a context switch instead of keeping the reference or
// pointers copied from it.
const GLProgramCalls& glProgramCalls() {
  follow();
  return cachedPrograms;
}

const GLFramebufferCalls& glFramebufferCalls() {
  follow();
  return cachedFramebuffers;
}

const GLTextureCalls& glTextureCalls() {
  follow();
  return cachedTextures;
}

void GLExtensions::forgetContext(HGLRC context) {
  // Deleting a context other than the cached one leaves the cache valid, so nothing is dropped.
  if (context != cachedContext) return;
  cachedPrograms = GLProgramCalls();
  cachedFramebuffers = GLFramebufferCalls();
  cachedTextures = GLTextureCalls();
  // The system may give a new context the handle value of a deleted one. Were the old value kept,
  // follow() would take the two for the same context and hand out the old pointers. With null
  // here, the next getter called under a context fetches again.
  cachedContext = nullptr;
}

}  // namespace Oculomata
