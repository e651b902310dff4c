// What every platform's tables of entry points share.
#include "platform/gl_programs.h"

namespace Oculomata {

// Each member of the struct is named here by hand, so an entry point added there must join this
// chain, or its absence goes unnoticed.
bool GLProgramCalls::complete() const {
  return createShader && shaderSource && compileShader && getShaderiv && deleteShader && createProgram &&
         attachShader && bindAttribLocation && linkProgram && getProgramiv && deleteProgram && useProgram &&
         getUniformLocation && uniform4f && vertexAttribIPointer && enableVertexAttribArray &&
         disableVertexAttribArray && bindBuffer;
}

// One null among the ten is enough for false, even if only blitFramebuffer is missing.
bool GLFramebufferCalls::complete() const {
  return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferRenderbuffer &&
         checkFramebufferStatus && genRenderbuffers && deleteRenderbuffers && bindRenderbuffer &&
         renderbufferStorage && blitFramebuffer;
}

// Independent of the other two tables: framebufferTexture2D is tested only here.
bool GLTextureCalls::complete() const {
  return activeTexture && framebufferTexture2D && uniform1i && uniform1f && uniform3f;
}

}  // namespace Oculomata
