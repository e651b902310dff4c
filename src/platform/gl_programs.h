#pragma once
// The OpenGL entry points for shader programs (OpenGL 2.0 and 3.0), for the context current
// on the calling thread. Shared drawing code reaches them here without asking how the
// platform finds them. Main thread only, with a canvas context current.
#include "platform_gl.h"

namespace Oculomata {

struct GLProgramCalls {
  PFNGLCREATESHADERPROC createShader = nullptr;
  PFNGLSHADERSOURCEPROC shaderSource = nullptr;
  PFNGLCOMPILESHADERPROC compileShader = nullptr;
  PFNGLGETSHADERIVPROC getShaderiv = nullptr;
  PFNGLDELETESHADERPROC deleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC createProgram = nullptr;
  PFNGLATTACHSHADERPROC attachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC linkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
  PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC useProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
  PFNGLUNIFORM4FPROC uniform4f = nullptr;
  PFNGLVERTEXATTRIBIPOINTERPROC vertexAttribIPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  // True when every entry point above was found.
  bool complete() const;
};

// The program entry points of the current context (members null where it has none).
const GLProgramCalls& glProgramCalls();

}  // namespace Oculomata
