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
// colour: the mean's channels and the contrast. shape: half the size, sigma (for the
// Gaussian, -log2(e) / (2 sigma^2), so that its mask is one exp2), the profile (0 sine,
// 1 square). Each mask has a program of its own (MASK: 0 none, 1 circle,
// 2 Gaussian, 3 raised cosine), so a fragment computes only its own mask: the renderer
// would otherwise work through every branch for every fragment. The carrier's argument is
// reduced to [-0.5, 0.5) cycles before the sine, where it is most exact. Fragments the
// mask leaves at 0 change nothing and are dropped.
const char* const kFragmentShader =
    "uniform vec4 origin;\n"
    "uniform vec4 carrier;\n"
    "uniform vec4 colour;\n"
    "uniform vec4 shape;\n"
    "void main() {\n"
    "  vec2 d = vec2(gl_FragCoord.x - origin.x, origin.y - gl_FragCoord.y);\n"
    "#if MASK == 0\n"
    "  const float m = 1.0;\n"
    "#else\n"
    "  float r2 = dot(d, d);\n"
    "#if MASK == 1\n"
    "  if (!(r2 <= shape.x * shape.x)) discard;\n"
    "  const float m = 1.0;\n"
    "#elif MASK == 2\n"
    "  float m = exp2(r2 * shape.y);\n"
    "  if (m <= 0.0) discard;\n"
    "#else\n"
    "  float r = sqrt(r2);\n"
    "  if (r >= shape.x) discard;\n"
    "  float c = cos(1.5707963267948966 * clamp((r - (shape.x - shape.y)) / shape.y, 0.0, 1.0));\n"
    "  float m = c * c;\n"
    "  if (m <= 0.0) discard;\n"
    "#endif\n"
    "#endif\n"
    "  float t = carrier.z * (d.x * carrier.x - d.y * carrier.y) + carrier.w;\n"
    "  float s = sin(6.283185307179586 * (t - floor(t + 0.5)));\n"
    "  if (shape.z == 1.0) s = sign(s);\n"
    "  gl_FragColor = vec4(colour.rgb * (1.0 + colour.a * s), m);\n"
    "}\n";

const char* const kMaskDefines[GratingProgram::kMasks] = {"#define MASK 0\n", "#define MASK 1\n",
                                                          "#define MASK 2\n", "#define MASK 3\n"};

GLuint compile(const GLProgramCalls& gl, GLenum kind, const char* defines, const char* source) {
  const GLuint shader = gl.createShader(kind);
  if (!shader) return 0;
  const char* parts[] = {"#version 120\n", defines, source};
  gl.shaderSource(shader, 3, parts, nullptr);
  gl.compileShader(shader);
  GLint ok = GL_FALSE;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  gl.deleteShader(shader);
  return 0;
}

// The linked program of one mask, or 0 where the driver cannot make it.
GLuint makeProgram(const GLProgramCalls& gl, int mask) {
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, "", kVertexShader);
  const GLuint fragment = vertex ? compile(gl, GL_FRAGMENT_SHADER, kMaskDefines[mask], kFragmentShader) : 0;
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
    for (Program& p : programs_) p = Program();
    made_ = failed_ = false;
  }
  if (!programAllowed) return false;
  if (made_ || failed_) return made_;
  // All masks at once, so that a mask drawn for the first time later costs no compiling.
  failed_ = true;
  const GLProgramCalls& gl = glProgramCalls();
  if (!gl.complete()) return false;
  for (int mask = 0; mask < kMasks; ++mask) {
    Program& p = programs_[mask];
    p.program = makeProgram(gl, mask);
    if (!p.program) {
      for (Program& q : programs_) {
        if (q.program) gl.deleteProgram(q.program);
        q = Program();
      }
      return false;
    }
    p.origin = gl.getUniformLocation(p.program, "origin");
    p.carrier = gl.getUniformLocation(p.program, "carrier");
    p.colour = gl.getUniformLocation(p.program, "colour");
    p.shape = gl.getUniformLocation(p.program, "shape");
  }
  made_ = true;
  failed_ = false;
  return true;
}

void GratingProgram::draw(const GratingPatch& p) const {
  if (!made_ || p.mask < 0 || p.mask >= kMasks || p.right < p.left || p.bottom < p.top) return;
  const Program& program = programs_[p.mask];
  const GLProgramCalls& gl = glProgramCalls();
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  blendOver();
  gl.useProgram(program.program);
  gl.uniform4f(program.origin, f(p.cx + 0.5), f(p.canvasHeight - 0.5 - p.cy), 0, 0);
  gl.uniform4f(program.carrier, f(p.cosine), f(p.sine), f(p.frequency), f(p.phase));
  gl.uniform4f(program.colour, f(p.r), f(p.g), f(p.b), f(p.contrast));
  const double spread = p.mask == 2 ? -1.4426950408889634 / (2 * p.sigma * p.sigma) : p.sigma;
  gl.uniform4f(program.shape, f(p.radius), f(spread), f(p.profile), 0);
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
