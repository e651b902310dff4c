// The output stage: the off-screen float frame and the one pass that encodes it.
#include "canvas/output_stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <string>

#include "core/exception.h"
#include "platform/aux_framebuffer.h"
#include "platform/aux_buffers.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {

// The pass: each window pixel reads its frame pixel (in Color++ the stimulus pixel x / 2)
// and writes the encoded value. curve turns a fraction of the channel's range into its
// level: none, a power (a fitted model's 1 / gamma), or the lookup rows 0 to 2.
const char* const kVertexShader =
    "void main() { gl_Position = gl_Vertex; }\n";

const char* const kFragmentShader =
    "uniform sampler2D frame;\n"
    "uniform sampler2D table;\n"
    "uniform int mode;\n"
    "uniform int curve;\n"
    "uniform vec3 exponent;\n"
    "uniform int tableSize;\n"
    "uniform vec3 weights;\n"
    // The calibration's breakpoints, row = channel: (fraction, level) pairs in rising
    // fraction, joined by straight lines; tableSize of them.
    "float lookup(float f, int row) {\n"
    "  int lo = 0, hi = tableSize - 1;\n"
    "  while (hi - lo > 1) {\n"
    "    int mid = (lo + hi) / 2;\n"
    "    if (texelFetch(table, ivec2(mid, row), 0).r <= f) lo = mid; else hi = mid;\n"
    "  }\n"
    "  vec2 a = texelFetch(table, ivec2(lo, row), 0).rg, b = texelFetch(table, ivec2(hi, row), 0).rg;\n"
    "  return b.x > a.x ? mix(a.y, b.y, clamp((f - a.x) / (b.x - a.x), 0.0, 1.0)) : a.y;\n"
    "}\n"
    "float level(float f, int channel) {\n"
    "  f = clamp(f, 0.0, 1.0);\n"
    "  if (curve == 1) return pow(f, exponent[channel]);\n"
    "  if (curve == 2) return lookup(f, channel);\n"
    "  return f;\n"
    "}\n"
    // Levels are rounded here to the output's own steps (255 or 1023), so that what reaches
    // the window is the nearest code whatever the driver's conversion rounds.
    "uniform float steps;\n"
    "vec3 levels(vec3 f) {\n"
    "  vec3 v = vec3(level(f.r, 0), level(f.g, 1), level(f.b, 2));\n"
    "  return steps > 0.0 ? floor(v * steps + 0.5) / steps : v;\n"
    "}\n"
    "uint code16(float v) { return uint(floor(clamp(v, 0.0, 1.0) * 65535.0 + 0.5)); }\n"
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy);\n"
    "  if (mode == 4) {\n"
    "    vec3 f = clamp(texelFetch(frame, ivec2(p.x / 2, p.y), 0).rgb, 0.0, 1.0);\n"
    "    vec3 v = vec3(level(f.r, 0), level(f.g, 1), level(f.b, 2));\n"
    "    uvec3 c = uvec3(code16(v.r), code16(v.g), code16(v.b));\n"
    "    uvec3 bytes = (p.x & 1) == 0 ? c >> 8u : c & 255u;\n"
    "    gl_FragColor = vec4(vec3(bytes) / 255.0, 1.0);\n"
    "    return;\n"
    "  }\n"
    "  vec3 c = texelFetch(frame, p, 0).rgb;\n"
    "  if (mode < 2) { gl_FragColor = vec4(levels(c), 1.0); return; }\n"
    "  float y = clamp(dot(clamp(c, 0.0, 1.0), weights), 0.0, 1.0);\n"
    "  if (mode == 3) {\n"
    "    uint code = code16(level(y, 0));\n"
    "    gl_FragColor = vec4(float(code >> 8u) / 255.0, float(code & 255u) / 255.0, 0.0, 1.0);\n"
    "    return;\n"
    "  }\n"
    // Pseudo-grey: the level of nearest luminance; the table's alpha is each level's
    // luminance as a fraction of the table's range.
    "  int lo = 0, hi = tableSize - 1;\n"
    "  while (hi - lo > 1) {\n"
    "    int mid = (lo + hi) / 2;\n"
    "    if (texelFetch(table, ivec2(mid, 0), 0).a <= y) lo = mid; else hi = mid;\n"
    "  }\n"
    "  vec4 a = texelFetch(table, ivec2(lo, 0), 0), b = texelFetch(table, ivec2(hi, 0), 0);\n"
    "  gl_FragColor = vec4((y - a.a <= b.a - y ? a.rgb : b.rgb), 1.0);\n"
    "}\n";

[[noreturn]] void unavailable(const std::string& why) {
  throw Exception(typeid(OutputStage), "API Error", "The output mode cannot be used on this display: " + why);
}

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

// A pseudo-grey encoder without a calibration assumes linear channels that add up with the
// Rec. 709 weights.
Calibration linearRec709() {
  return Calibration::model({{{0, 0.2126, 1}, {0, 0.7152, 1}, {0, 0.0722, 1}}});
}

}  // namespace

OutputStage::OutputStage() = default;
OutputStage::~OutputStage() = default;

void OutputStage::setCalibration(const Calibration* c) {
  calibration_ = c ? std::make_unique<Calibration>(*c) : nullptr;
}

void OutputStage::makeProgram() {
  const GLProgramCalls& gl = glProgramCalls();
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = vertex ? compile(gl, GL_FRAGMENT_SHADER, kFragmentShader) : 0;
  if (fragment) {
    program_ = gl.createProgram();
    gl.attachShader(program_, vertex);
    gl.attachShader(program_, fragment);
    gl.linkProgram(program_);
    GLint ok = GL_FALSE;
    gl.getProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
      gl.deleteProgram(program_);
      program_ = 0;
    }
  }
  if (vertex) gl.deleteShader(vertex);
  if (fragment) gl.deleteShader(fragment);
}

// The table texture: the calibration's lookup rows, or the pseudo-grey levels.
void OutputStage::loadTable() {
  curve_ = 0;
  tableSize_ = 1;
  std::vector<float> texels;
  int width = 1, height = 1;
  GLenum format = GL_RED;
  const Calibration* c = calibration_.get();
  const Calibration::Channel channels[] = {Calibration::RED, Calibration::GREEN, Calibration::BLUE};
  if (c && mode_ != PSEUDO_GRAY) {
    bool allModels = true;
    for (auto ch : channels) allModels = allModels && c->kind(ch) == Calibration::MODEL;
    if (allModels) {
      // L = a + (k·v)^γ: the fraction f of the range above a is reached at v = f^(1/γ).
      curve_ = 1;
      for (auto ch : channels) exponent_[ch] = static_cast<float>(1.0 / c->modelOf(ch).gamma);
    } else {
      // Measured points and inverse tables are straight lines between breakpoints, in
      // luminance as in level: their fractions of the range and levels are the table.
      curve_ = 2;
      std::array<std::vector<std::pair<double, double>>, 3> points;
      size_t most = 0;
      for (auto ch : channels) {
        const double black = c->channelBlack(ch), range = c->channelWhite(ch) - black;
        for (double L : c->breakpoints(ch)) points[ch].push_back({(L - black) / range, c->inverse(L, ch)});
        most = std::max(most, points[ch].size());
      }
      width = tableSize_ = static_cast<int>(most);
      height = 3;
      format = GL_RG;
      texels.resize(static_cast<size_t>(width) * height * 2);
      for (auto ch : channels)
        for (int i = 0; i < width; ++i) {
          const auto& p = points[ch][std::min(static_cast<size_t>(i), points[ch].size() - 1)];
          texels[(static_cast<size_t>(ch) * width + i) * 2] = static_cast<float>(p.first);
          texels[(static_cast<size_t>(ch) * width + i) * 2 + 1] = static_cast<float>(p.second);
        }
    }
  }
  if (mode_ == PSEUDO_GRAY) {
    const Calibration fallback = linearRec709();
    levels_ = Encoders::pseudoGrayTable(c ? *c : fallback);
    width = tableSize_ = static_cast<int>(levels_.size());
    format = GL_RGBA;
    texels.resize(levels_.size() * 4);
    const double L0 = levels_.front().luminance, range = levels_.back().luminance - L0;
    for (size_t i = 0; i < levels_.size(); ++i) {
      texels[4 * i] = levels_[i].code.r / 255.0f;
      texels[4 * i + 1] = levels_[i].code.g / 255.0f;
      texels[4 * i + 2] = levels_[i].code.b / 255.0f;
      texels[4 * i + 3] = static_cast<float>((levels_[i].luminance - L0) / range);
    }
  } else {
    levels_.clear();
  }
  if (texels.empty()) texels.assign(4, 0.0f);
  glGenTextures(1, &table_);
  glBindTexture(GL_TEXTURE_2D, table_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGBA ? GL_RGBA32F : GL_RG32F, width, height, 0, format, GL_FLOAT,
               texels.data());
}

void OutputStage::build(int width, int height) {
  destroy();
  if (!wanted()) return;
  const GLProgramCalls& gp = glProgramCalls();
  const GLFramebufferCalls& gf = glFramebufferCalls();
  const GLTextureCalls& gt = glTextureCalls();
  if (!gp.complete() || !gf.complete() || !gt.complete()) unavailable("the driver lacks GLSL programs or framebuffers.");
  width_ = width;
  height_ = height;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  // 10 bits fit a half float's 11-bit mantissa; the 16-bit encoders and the pseudo-grey
  // search need full floats.
  const GLenum internal = mode_ == EIGHT_BIT || mode_ == TEN_BIT ? GL_RGBA16F : GL_RGBA32F;
  glGenTextures(1, &frame_);
  glBindTexture(GL_TEXTURE_2D, frame_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  gf.genFramebuffers(1, &framebuffer_);
  gf.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  gt.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame_, 0);
  const bool complete = gf.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  gf.bindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete) {
    loadTable();
    makeProgram();
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  glPopAttrib();
  if (!complete || !program_) {
    destroy();
    unavailable(complete ? "GLSL 1.30 programs cannot be made." : "no float framebuffer.");
  }
  resume();
}

void OutputStage::destroy() {
  if (AuxFramebuffer::redirectedBack() == framebuffer_ && framebuffer_) {
    AuxFramebuffer::redirectBack(0);
    AuxBuffers::selectDefault();
  }
  const GLFramebufferCalls& gf = glFramebufferCalls();
  if (framebuffer_ && gf.deleteFramebuffers) gf.deleteFramebuffers(1, &framebuffer_);
  if (frame_) glDeleteTextures(1, &frame_);
  if (table_) glDeleteTextures(1, &table_);
  if (program_ && glProgramCalls().deleteProgram) glProgramCalls().deleteProgram(program_);
  forget();
}

void OutputStage::forget() {
  if (framebuffer_ && AuxFramebuffer::redirectedBack() == framebuffer_) AuxFramebuffer::redirectBack(0);
  framebuffer_ = frame_ = table_ = program_ = 0;
}

void OutputStage::resume() {
  if (!framebuffer_) return;
  AuxFramebuffer::redirectBack(framebuffer_);
  AuxBuffers::selectDefault();
}

void OutputStage::encode() {
  if (!framebuffer_) return;
  const GLProgramCalls& gp = glProgramCalls();
  const GLTextureCalls& gt = glTextureCalls();
  AuxFramebuffer::redirectBack(0);
  AuxBuffers::selectDefault();
  GLint previousProgram = 0, previousTexture = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  const GLenum off[] = {GL_BLEND, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_DITHER,
                        GL_COLOR_LOGIC_OP, GL_TEXTURE_2D};
  for (GLenum cap : off) glDisable(cap);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, width_, height_);
  gp.useProgram(program_);
  gt.activeTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, table_);
  gt.activeTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame_);
  gt.uniform1i(gp.getUniformLocation(program_, "frame"), 0);
  gt.uniform1i(gp.getUniformLocation(program_, "table"), 1);
  gt.uniform1i(gp.getUniformLocation(program_, "mode"), static_cast<int>(mode_));
  gt.uniform1i(gp.getUniformLocation(program_, "curve"), curve_);
  gt.uniform1i(gp.getUniformLocation(program_, "tableSize"), tableSize_);
  gt.uniform1f(gp.getUniformLocation(program_, "steps"), mode_ == TEN_BIT ? 1023.0f : 255.0f);
  gt.uniform3f(gp.getUniformLocation(program_, "exponent"), exponent_[0], exponent_[1], exponent_[2]);
  std::array<double, 3> w = calibration_ ? calibration_->weights() : Calibration().weights();
  gt.uniform3f(gp.getUniformLocation(program_, "weights"), static_cast<float>(w[0]), static_cast<float>(w[1]),
               static_cast<float>(w[2]));
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  gp.useProgram(static_cast<GLuint>(previousProgram));
  gt.activeTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  gt.activeTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  glPopAttrib();
}

void OutputStage::beginOverlays() {
  if (framebuffer_ && mode_ == MONO_PLUS_PLUS) glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
}

void OutputStage::endOverlays() {
  if (framebuffer_ && mode_ == MONO_PLUS_PLUS) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace Oculomata
