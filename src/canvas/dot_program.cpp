// The masked-point program: each point's fragments test their bit of the dot's mask.
#include "canvas/dot_program.h"

#include "canvas/dot_coverage.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {

// The mask's generic attribute: one no driver aliases with a fixed-function one.
const GLuint kMaskAttribute = 6;

// The point covers its block, whose lower-left corner in window pixels is worked out from
// the point's own position, so the mask follows whatever the canvas's matrices and
// viewport are. Colours pass unchanged, as fixed-function points take them.
const char* const kVertexShader =
    "#version 130\n"
    "in uvec3 mask;\n"
    "uniform vec4 viewport;\n"
    "flat out vec4 colour;\n"
    "flat out uvec4 block;\n"
    "void main() {\n"
    "  gl_Position = ftransform();\n"
    "  colour = clamp(gl_Color, 0.0, 1.0);\n"
    "  float size = float(mask.z);\n"
    "  gl_PointSize = size;\n"
    "  vec2 window = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * viewport.zw + viewport.xy;\n"
    "  block = uvec4(mask.xy, uvec2(floor(window - 0.5 * size + 0.5)));\n"
    "}\n";

// block: the mask's two words, then the block's lower-left corner in window pixels.
const char* const kFragmentShader =
    "#version 130\n"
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
  gl.shaderSource(shader, 1, &source, nullptr);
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
    gl.bindAttribLocation(program, kMaskAttribute, "mask");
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

void DotProgram::draw(const float* vertices, const uint32_t* masks, const float* colors, int n) const {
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
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  if (colors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colors);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  gl.enableVertexAttribArray(kMaskAttribute);
  gl.vertexAttribIPointer(kMaskAttribute, 3, GL_UNSIGNED_INT, 0, masks);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
  gl.disableVertexAttribArray(kMaskAttribute);
  gl.useProgram(static_cast<GLuint>(previous));
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace Oculomata
