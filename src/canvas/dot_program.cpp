// The masked-point program: each point's fragments test their bit of the dot's mask.
#include "canvas/dot_program.h"

#include "canvas/batch_buffer.h"
#include "canvas/dot_coverage.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {

// The points' one array: generic attribute 0, which stands for the vertex.
const GLuint kPointAttribute = 0;

// A point sits at its block's middle, as a square dot's GL point does, clear of ties. Its
// block's lower-left corner in window pixels is worked out from the point's position, so
// the mask follows whatever the canvas's matrices and viewport are. The colour, the array's
// or the current one, is clamped, as fixed-function points have it; it goes to the
// fragments flat, which is what the renderer does least work for.
const char* const kVertexShader =
    "in uvec4 dot;\n"
    "uniform vec4 viewport;\n"
    "flat out vec4 colour;\n"
    "flat out uvec4 block;\n"
    "void main() {\n"
    "  float size = float(dot.w);\n"
    "  vec2 corner = vec2(float(dot.z & 0xffffu), float(dot.z >> 16u));\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * vec4(corner + (0.5 * size - 0.375), 0.0, 1.0);\n"
    "  colour = clamp(gl_Color, 0.0, 1.0);\n"
    "  gl_PointSize = size;\n"
    "  vec2 window = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * viewport.zw + viewport.xy;\n"
    "  block = uvec4(dot.xy, uvec2(floor(window - 0.5 * size + 0.5)));\n"
    "}\n";

// block: the mask's two words, then the block's lower-left corner in window pixels.
const char* const kFragmentShader =
    "flat in vec4 colour;\n"
    "flat in uvec4 block;\n"
    "void main() {\n"
    "  uvec2 o = uvec2(gl_FragCoord.xy) - block.zw;\n"
    "  uint word = o.y < 4u ? block.x : block.y;\n"
    "  if (((word >> (o.x + 8u * (o.y & 3u))) & 1u) == 0u) discard;\n"
    "  gl_FragColor = colour;\n"
    "}\n";

GLuint compile(const GLProgramCalls& gl, GLenum kind, const char* source) {
  const GLuint shader = gl.createShader(kind);
  if (!shader) return 0;
  const char* parts[] = {"#version 130\n", source};
  gl.shaderSource(shader, 2, parts, nullptr);
  gl.compileShader(shader);
  GLint ok = GL_FALSE;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  gl.deleteShader(shader);
  return 0;
}

// The linked program, or 0 where the driver cannot make it.
GLuint makeProgram(const GLProgramCalls& gl) {
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = vertex ? compile(gl, GL_FRAGMENT_SHADER, kFragmentShader) : 0;
  GLuint program = 0;
  if (fragment) {
    program = gl.createProgram();
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.bindAttribLocation(program, kPointAttribute, "dot");
    gl.linkProgram(program);
    GLint ok = GL_FALSE;
    gl.getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      gl.deleteProgram(program);
      program = 0;
    }
  }
  // Attached shaders live on with the program; these names are no longer needed.
  if (vertex) gl.deleteShader(vertex);
  if (fragment) gl.deleteShader(fragment);
  return program;
}

}  // namespace

bool DotProgram::available(int64_t openTicks) {
  if (openTicks != openTicks_) {
    // A canvas opened anew has a new context: the old program died with the old one.
    openTicks_ = openTicks;
    program_ = 0;
    failed_ = false;
  }
  if (program_ || failed_) return program_ != 0;
  failed_ = true;
  const GLProgramCalls& gl = glProgramCalls();
  if (!gl.complete()) return false;
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  if (range[1] < DotMask::kMaxSize) return false;
  program_ = makeProgram(gl);
  viewport_ = program_ ? gl.getUniformLocation(program_, "viewport") : -1;
  failed_ = program_ == 0;
  return program_ != 0;
}

void DotProgram::draw(const uint32_t* points, const float* colors, int n) const {
  if (n <= 0 || !program_) return;
  const GLProgramCalls& gl = glProgramCalls();
  GLint previous = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glPushAttrib(GL_POINT_BIT | GL_ENABLE_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_POINT_SMOOTH);
  glEnable(GL_PROGRAM_POINT_SIZE);
  gl.useProgram(program_);
  gl.uniform4f(viewport_, static_cast<GLfloat>(viewport[0]), static_cast<GLfloat>(viewport[1]),
               static_cast<GLfloat>(viewport[2]), static_cast<GLfloat>(viewport[3]));
  BatchBuffer::useOnlyColorArray(colors);
  glDisableClientState(GL_VERTEX_ARRAY);  // the points' own array stands for the vertex
  gl.enableVertexAttribArray(kPointAttribute);
  gl.vertexAttribIPointer(kPointAttribute, 4, GL_UNSIGNED_INT, 0, points);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
  gl.disableVertexAttribArray(kPointAttribute);
  gl.useProgram(static_cast<GLuint>(previous));
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace Oculomata
