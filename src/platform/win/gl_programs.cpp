// Program entry points on Windows: opengl32 exports OpenGL 1.1 only, so they are fetched
// through WGL for the current context, once per context.
#include "platform/gl_programs.h"

namespace Oculomata {

namespace {
// The context the cached entry points belong to, and the cache. Main thread only.
HGLRC cachedContext = nullptr;
GLProgramCalls cached;

template <typename F>
void fetch(F& f, const char* name) {
  f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
}
}  // namespace

const GLProgramCalls& glProgramCalls() {
  HGLRC current = wglGetCurrentContext();
  if (current == cachedContext) return cached;
  cached = GLProgramCalls();
  cachedContext = current;
  if (!current) return cached;
  fetch(cached.createShader, "glCreateShader");
  fetch(cached.shaderSource, "glShaderSource");
  fetch(cached.compileShader, "glCompileShader");
  fetch(cached.getShaderiv, "glGetShaderiv");
  fetch(cached.deleteShader, "glDeleteShader");
  fetch(cached.createProgram, "glCreateProgram");
  fetch(cached.attachShader, "glAttachShader");
  fetch(cached.bindAttribLocation, "glBindAttribLocation");
  fetch(cached.linkProgram, "glLinkProgram");
  fetch(cached.getProgramiv, "glGetProgramiv");
  fetch(cached.deleteProgram, "glDeleteProgram");
  fetch(cached.useProgram, "glUseProgram");
  fetch(cached.getUniformLocation, "glGetUniformLocation");
  fetch(cached.uniform4f, "glUniform4f");
  fetch(cached.vertexAttribIPointer, "glVertexAttribIPointer");
  fetch(cached.enableVertexAttribArray, "glEnableVertexAttribArray");
  fetch(cached.disableVertexAttribArray, "glDisableVertexAttribArray");
  fetch(cached.bindBuffer, "glBindBuffer");
  return cached;
}

}  // namespace Oculomata
