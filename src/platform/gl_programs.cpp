// What every platform's program entry points share.
#include "platform/gl_programs.h"

namespace Oculomata {

bool GLProgramCalls::complete() const {
  return createShader && shaderSource && compileShader && getShaderiv && deleteShader && createProgram &&
         attachShader && bindAttribLocation && linkProgram && getProgramiv && deleteProgram && useProgram &&
         getUniformLocation && uniform4f && vertexAttribIPointer && enableVertexAttribArray &&
         disableVertexAttribArray && bindBuffer;
}

}  // namespace Oculomata
