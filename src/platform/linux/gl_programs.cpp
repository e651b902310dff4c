// Program and framebuffer entry points on Linux: libOpenGL exports them, so they are taken
// as they are.
#include "platform/gl_programs.h"

namespace Oculomata {

// The first call runs the lambda and fills the table; later calls return the same object, and C++
// makes that first initialisation thread-safe. Taking the addresses issues no GL call, so no
// context need be current here, only when an entry is called.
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
    // Takes effect at the next linkProgram, so locations must be bound before linking.
    c.bindAttribLocation = glBindAttribLocation;
    c.linkProgram = glLinkProgram;
    c.getProgramiv = glGetProgramiv;
    c.deleteProgram = glDeleteProgram;
    c.useProgram = glUseProgram;
    c.getUniformLocation = glGetUniformLocation;
    c.uniform4f = glUniform4f;
    // Keeps integer attributes as integers, and records the buffer bound to GL_ARRAY_BUFFER at the
    // time of the call.
    c.vertexAttribIPointer = glVertexAttribIPointer;
    c.enableVertexAttribArray = glEnableVertexAttribArray;
    c.disableVertexAttribArray = glDisableVertexAttribArray;
    c.bindBuffer = glBindBuffer;
    return c;
  }();
  return calls;
}

const GLFramebufferCalls& glFramebufferCalls() {
  static const GLFramebufferCalls calls = [] {
    GLFramebufferCalls c;
    c.genFramebuffers = glGenFramebuffers;
    c.deleteFramebuffers = glDeleteFramebuffers;
    c.bindFramebuffer = glBindFramebuffer;
    c.framebufferRenderbuffer = glFramebufferRenderbuffer;
    c.checkFramebufferStatus = glCheckFramebufferStatus;
    c.genRenderbuffers = glGenRenderbuffers;
    c.deleteRenderbuffers = glDeleteRenderbuffers;
    c.bindRenderbuffer = glBindRenderbuffer;
    c.renderbufferStorage = glRenderbufferStorage;
    c.blitFramebuffer = glBlitFramebuffer;
    return c;
  }();
  return calls;
}

// These work with the other tables: framebufferTexture2D attaches to the framebuffer bound through
// bindFramebuffer, and the uniform setters write to the program made current by useProgram.
const GLTextureCalls& glTextureCalls() {
  static const GLTextureCalls calls = [] {
    GLTextureCalls c;
    c.activeTexture = glActiveTexture;
    c.framebufferTexture2D = glFramebufferTexture2D;
    c.uniform1i = glUniform1i;
    c.uniform1f = glUniform1f;
    c.uniform3f = glUniform3f;
    return c;
  }();
  return calls;
}

}  // namespace Oculomata
