// The grating program: each fragment evaluates the grating's formula at its pixel's centre.
#include "canvas/grating_program.h"

#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {

bool programAllowed = true;

// The quad goes through the canvas's matrices as any drawing does; each fragment finds its
// pixel from its window position, which is exact: window column x + 0.5 and row
// height - 0.5 - y hold the centre of canvas pixel (x, y). origin is the window position of
// the patch centre (cx, cy), so the fragment's offset from it is (dx, dy), y downwards.
const char* const kVertexShader =
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";

// carrier: cos and sin of the orientation, the frequency, the phase in [0, 1).
// colour: the mean's channels and the contrast. shape: the mask (0 none, 1 circle,
// 2 Gaussian, 3 raised cosine), half the size, sigma, the profile (0 sine, 1 square).
// The carrier's argument is reduced to [-0.5, 0.5) cycles before the sine, where it is
// most exact. Fragments the mask leaves at 0 change nothing and are dropped.
const char* const kFragmentShader =
    "uniform vec4 origin;\n"
    "uniform vec4 carrier;\n"
    "uniform vec4 colour;\n"
    "uniform vec4 shape;\n"
    "void main() {\n"
    "  vec2 d = vec2(gl_FragCoord.x - origin.x, origin.y - gl_FragCoord.y);\n"
    "  float r2 = dot(d, d);\n"
    "  float m = 1.0;\n"
    "  if (shape.x == 1.0) {\n"
    "    m = r2 <= shape.y * shape.y ? 1.0 : 0.0;\n"
    "  } else if (shape.x == 2.0) {\n"
    "    m = exp(-r2 / (2.0 * shape.z * shape.z));\n"
    "  } else if (shape.x == 3.0) {\n"
    "    float r = sqrt(r2);\n"
    "    float c = cos(1.5707963267948966 * clamp((r - (shape.y - shape.z)) / shape.z, 0.0, 1.0));\n"
    "    m = r >= shape.y ? 0.0 : c * c;\n"
    "  }\n"
    "  if (m <= 0.0) discard;\n"
    "  float t = carrier.z * (d.x * carrier.x - d.y * carrier.y) + carrier.w;\n"
    "  float s = sin(6.283185307179586 * (t - floor(t + 0.5)));\n"
    "  if (shape.w == 1.0) s = sign(s);\n"
    "  gl_FragColor = vec4(colour.rgb * (1.0 + colour.a * s), m);\n"
    "}\n";

GLuint compile(const GLProgramCalls& gl, GLenum kind, const char* source) {
  const GLuint shader = gl.createShader(kind);
  if (!shader) return 0;
  const char* parts[] = {"#version 120\n", source};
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
    gl.linkProgram(program);
    GLint ok = GL_FALSE;
    gl.getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      gl.deleteProgram(program);
      program = 0;
    }
  }
  if (vertex) gl.deleteShader(vertex);
  if (fragment) gl.deleteShader(fragment);
  return program;
}

GLfloat f(double v) { return static_cast<GLfloat>(v); }

// Blending as the canvas has it, whatever the caller left: the source's alpha over the
// frame, no alpha test to cut the mask's faint edge, no texturing or logic op.
void blendOver() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

void GratingProgram::allowProgram(bool allowed) { programAllowed = allowed; }

bool GratingProgram::available(int64_t openTicks) {
  if (openTicks != openTicks_) {
    // A canvas opened anew has a new context: the old program died with the old one.
    openTicks_ = openTicks;
    program_ = 0;
    failed_ = false;
  }
  if (!programAllowed) return false;
  if (program_ || failed_) return program_ != 0;
  failed_ = true;
  const GLProgramCalls& gl = glProgramCalls();
  if (!gl.complete()) return false;
  program_ = makeProgram(gl);
  if (!program_) return false;
  origin_ = gl.getUniformLocation(program_, "origin");
  carrier_ = gl.getUniformLocation(program_, "carrier");
  colour_ = gl.getUniformLocation(program_, "colour");
  shape_ = gl.getUniformLocation(program_, "shape");
  failed_ = false;
  return true;
}

void GratingProgram::draw(const GratingPatch& p) const {
  if (!program_ || p.right < p.left || p.bottom < p.top) return;
  const GLProgramCalls& gl = glProgramCalls();
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  blendOver();
  gl.useProgram(program_);
  gl.uniform4f(origin_, f(p.cx + 0.5), f(p.canvasHeight - 0.5 - p.cy), 0, 0);
  gl.uniform4f(carrier_, f(p.cosine), f(p.sine), f(p.frequency), f(p.phase));
  gl.uniform4f(colour_, f(p.r), f(p.g), f(p.b), f(p.contrast));
  gl.uniform4f(shape_, f(p.mask), f(p.radius), f(p.sigma), f(p.profile));
  // The block's edges fall on pixel borders: with the canvas's 0.375 shift, canvas x
  // - 0.375 is the left border of column x.
  const double x0 = p.left - 0.375, x1 = p.right + 0.625, y0 = p.top - 0.375, y1 = p.bottom + 0.625;
  glBegin(GL_QUADS);
  glVertex2d(x0, y0);
  glVertex2d(x1, y0);
  glVertex2d(x1, y1);
  glVertex2d(x0, y1);
  glEnd();
  gl.useProgram(static_cast<GLuint>(previous));
  glPopAttrib();
}

void GratingProgram::drawPixels(const GratingPatch& p, const uint8_t* rgba) {
  if (p.right < p.left || p.bottom < p.top) return;
  const GLProgramCalls& gl = glProgramCalls();
  GLint previous = 0, unpack = 0;
  if (gl.useProgram) {
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    if (previous) gl.useProgram(0);
  }
  if (gl.bindBuffer) {
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    if (unpack) gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  }
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  blendOver();
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  // Window rows count from the bottom; a zoom of -1 writes the top row first. With the
  // canvas's 0.375 shift the raster position of canvas (left, top) writes that pixel.
  glPixelZoom(1.0f, -1.0f);
  glRasterPos2d(p.left, p.top);
  glDrawPixels(p.right - p.left + 1, p.bottom - p.top + 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPopClientAttrib();
  glPopAttrib();
  if (unpack) gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack));
  if (previous) gl.useProgram(static_cast<GLuint>(previous));
}

}  // namespace Oculomata
