#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The OpenGL entry points beyond OpenGL 1.1 that shared drawing code uses: those for shader
// programs (OpenGL 2.0 and 3.0) and those for framebuffer objects (OpenGL 3.0), for the
// context current on the calling thread. Shared code reaches them here without asking how
// the platform finds them. Main thread only, with a canvas context current.
#include "platform_gl.h"

namespace Oculomata {

// The entry points, each null where the context has none.
struct GLProgramCalls {
  // glCreateShader.
  PFNGLCREATESHADERPROC createShader = nullptr;
  // glShaderSource.
  PFNGLSHADERSOURCEPROC shaderSource = nullptr;
  // glCompileShader.
  PFNGLCOMPILESHADERPROC compileShader = nullptr;
  // glGetShaderiv.
  PFNGLGETSHADERIVPROC getShaderiv = nullptr;
  // glDeleteShader.
  PFNGLDELETESHADERPROC deleteShader = nullptr;
  // glCreateProgram.
  PFNGLCREATEPROGRAMPROC createProgram = nullptr;
  // glAttachShader.
  PFNGLATTACHSHADERPROC attachShader = nullptr;
  // glBindAttribLocation.
  PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation = nullptr;
  // glLinkProgram.
  PFNGLLINKPROGRAMPROC linkProgram = nullptr;
  // glGetProgramiv.
  PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
  // glDeleteProgram.
  PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
  // glUseProgram.
  PFNGLUSEPROGRAMPROC useProgram = nullptr;
  // glGetUniformLocation.
  PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
  // glUniform4f.
  PFNGLUNIFORM4FPROC uniform4f = nullptr;
  // glVertexAttribIPointer.
  PFNGLVERTEXATTRIBIPOINTERPROC vertexAttribIPointer = nullptr;
  // glEnableVertexAttribArray.
  PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
  // glDisableVertexAttribArray.
  PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray = nullptr;
  // glBindBuffer.
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  // True when every entry point above was found.
  bool complete() const;
};

// The program entry points of the current context (members null where it has none).
const GLProgramCalls& glProgramCalls();

// The framebuffer-object entry points, each null where the context has none.
struct GLFramebufferCalls {
  // glGenFramebuffers.
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  // glDeleteFramebuffers.
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  // glBindFramebuffer.
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  // glFramebufferRenderbuffer.
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  // glCheckFramebufferStatus.
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  // glGenRenderbuffers.
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  // glDeleteRenderbuffers.
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  // glBindRenderbuffer.
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  // glRenderbufferStorage.
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  // glBlitFramebuffer.
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
  // True when every entry point above was found.
  bool complete() const;
};

// The framebuffer entry points of the current context (members null where it has none).
const GLFramebufferCalls& glFramebufferCalls();

// The entry points a pass over a texture needs (OpenGL 1.3, 2.0 and 3.0), each null where
// the context has none.
struct GLTextureCalls {
  // glActiveTexture.
  PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
  // glFramebufferTexture2D.
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  // glUniform1i.
  PFNGLUNIFORM1IPROC uniform1i = nullptr;
  // glUniform1f.
  PFNGLUNIFORM1FPROC uniform1f = nullptr;
  // glUniform3f.
  PFNGLUNIFORM3FPROC uniform3f = nullptr;
  // True when every entry point above was found.
  bool complete() const;
};

// The texture entry points of the current context (members null where it has none).
const GLTextureCalls& glTextureCalls();

}  // namespace Oculomata
