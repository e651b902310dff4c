// Program entry points on Linux: libOpenGL exports them, so they are taken as they are.
#include "platform/gl_programs.h"

namespace Oculomata {

const GLProgramCalls& glProgramCalls() {
  static const GLProgramCalls calls = [] {
    GLProgramCalls c;
    c.createShader = glCreateShader;
    c.shaderSource = glShaderSource;
    c.compileShader = glCompileShader;
    c.getShaderiv = glGetShaderiv;
    c.deleteShader = glDeleteShader;
    c.createProgram = glCreateProgram;
    c.attachShader = glAttachShader;
    c.bindAttribLocation = glBindAttribLocation;
    c.linkProgram = glLinkProgram;
    c.getProgramiv = glGetProgramiv;
    c.deleteProgram = glDeleteProgram;
    c.useProgram = glUseProgram;
    c.getUniformLocation = glGetUniformLocation;
    c.uniform4f = glUniform4f;
    c.vertexAttribIPointer = glVertexAttribIPointer;
    c.enableVertexAttribArray = glEnableVertexAttribArray;
    c.disableVertexAttribArray = glDisableVertexAttribArray;
    c.bindBuffer = glBindBuffer;
    return c;
  }();
  return calls;
}

}  // namespace Oculomata
