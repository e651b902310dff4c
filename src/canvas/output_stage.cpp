// The output stage: the off-screen float frame and the one pass that encodes it.
#include "canvas/output_stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <string>

#include "canvas/colour_curve.h"
#include "core/exception.h"
#include "platform/aux_framebuffer.h"
#include "platform/aux_buffers.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {

// The pass: each window pixel reads its frame pixel (in Color++ the stimulus pixel x / 2)
// and writes the encoded value. The program is made for one mode and one curve (MODE,
// CURVE and the tables' sizes are compiled in), so that a software renderer, which runs
// every branch of a fragment program for a block of pixels, runs only what the mode does.
// CURVE turns a fraction of the channel's range into its level: 0 none, 1 a power (a
// fitted model's 1 / gamma), 2 the lookup rows 0 to 2.
const char* const kVertexShader =
    "void main() { gl_Position = gl_Vertex; }\n";

const char* const kFragmentShader =
    "uniform sampler2D frame;\n"
    "uniform sampler2D table;\n"
    "uniform sampler2D bins;\n"
    "uniform vec3 exponent;\n"
    "uniform vec3 weights;\n"
    "#if CURVE == 2\n"
    // The calibration's breakpoints, row = channel: (fraction, level) pairs in rising
    // fraction, joined by straight lines; TABLE_SIZE of them.
    "float lookup(float f, int row) {\n"
    "  int lo = 0, hi = TABLE_SIZE - 1;\n"
    "  while (hi - lo > 1) {\n"
    "    int mid = (lo + hi) / 2;\n"
    "    if (texelFetch(table, ivec2(mid, row), 0).r <= f) lo = mid; else hi = mid;\n"
    "  }\n"
    "  vec2 a = texelFetch(table, ivec2(lo, row), 0).rg, b = texelFetch(table, ivec2(hi, row), 0).rg;\n"
    "  return b.x > a.x ? mix(a.y, b.y, clamp((f - a.x) / (b.x - a.x), 0.0, 1.0)) : a.y;\n"
    "}\n"
    "#endif\n"
    "float level(float f, int channel) {\n"
    "  f = clamp(f, 0.0, 1.0);\n"
    "#if CURVE == 1\n"
    "  return pow(f, exponent[channel]);\n"
    "#elif CURVE == 2\n"
    "  return lookup(f, channel);\n"
    "#else\n"
    "  return f;\n"
    "#endif\n"
    "}\n"
    "uint code16(float v) { return uint(floor(clamp(v, 0.0, 1.0) * 65535.0 + 0.5)); }\n"
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy);\n"
    "#if MODE == 4\n"
    "  vec3 f = clamp(texelFetch(frame, ivec2(p.x / 2, p.y), 0).rgb, 0.0, 1.0);\n"
    "  vec3 v = vec3(level(f.r, 0), level(f.g, 1), level(f.b, 2));\n"
    "  uvec3 c = uvec3(code16(v.r), code16(v.g), code16(v.b));\n"
    "  uvec3 bytes = (p.x & 1) == 0 ? c >> 8u : c & 255u;\n"
    "  gl_FragColor = vec4(vec3(bytes) / 255.0, 1.0);\n"
    "#else\n"
    "  vec3 c = texelFetch(frame, p, 0).rgb;\n"
    "#if MODE < 2\n"
    // Levels are rounded here to the output's own steps (255 or 1023), so that what reaches
    // the window is the nearest code whatever the driver's conversion rounds.
    "  vec3 v = vec3(level(c.r, 0), level(c.g, 1), level(c.b, 2));\n"
    "  gl_FragColor = vec4(floor(v * STEPS + 0.5) / STEPS, 1.0);\n"
    "#else\n"
    "  float y = clamp(dot(clamp(c, 0.0, 1.0), weights), 0.0, 1.0);\n"
    "#if MODE == 3\n"
    "  uint code = code16(level(y, 0));\n"
    "  gl_FragColor = vec4(float(code >> 8u) / 255.0, float(code & 255u) / 255.0, 0.0, 1.0);\n"
    "#else\n"
    // Pseudo-grey: the level of nearest luminance; the table's alpha is each level's
    // luminance as a fraction of the table's range. lo is the last level at or below y
    // (at most the one before the last): the bins, BINS x BINS of them over the square
    // root of y, each name a level at or below every y of the bin, from which lo is at
    // most WALK levels on; without bins, a binary search finds it.
    "  int lo = 0;\n"
    "#if WALK > 0\n"
    "  int bin = min(int(sqrt(y) * float(BINS * BINS)), BINS * BINS - 1);\n"
    "  lo = int(texelFetch(bins, ivec2(bin % BINS, bin / BINS), 0).r);\n"
    "  for (int k = 0; k < WALK; ++k)\n"
    "    if (lo < LEVELS - 2 && texelFetch(table, ivec2(lo + 1, 0), 0).a <= y) ++lo;\n"
    "#else\n"
    "  int hi = LEVELS - 1;\n"
    "  while (hi - lo > 1) {\n"
    "    int mid = (lo + hi) / 2;\n"
    "    if (texelFetch(table, ivec2(mid, 0), 0).a <= y) lo = mid; else hi = mid;\n"
    "  }\n"
    "#endif\n"
    "  vec4 a = texelFetch(table, ivec2(lo, 0), 0), b = texelFetch(table, ivec2(min(lo + 1, LEVELS - 1), 0), 0);\n"
    "  gl_FragColor = vec4((y - a.a <= b.a - y ? a.rgb : b.rgb), 1.0);\n"
    "#endif\n"
    "#endif\n"
    "#endif\n"
    "}\n";

// The pseudo-grey bins: BINS x BINS over the square root of the luminance fraction, where
// the levels crowd near black as the square root spreads them.
constexpr int kBins = 256;
// More levels than this in a bin's reach and the pass searches instead.
constexpr int kLongestWalk = 16;

[[noreturn]] void unavailable(const std::string& why) {
  throw Exception(typeid(OutputStage), "API Error", "The output mode cannot be used on this display: " + why);
}

// A shader of source with the defines (each "NAME VALUE") compiled in.
GLuint compile(const GLProgramCalls& gl, GLenum kind, const char* source, const std::string& defines) {
  const GLuint shader = gl.createShader(kind);
  if (!shader) return 0;
  const char* parts[] = {"#version 130\n", defines.c_str(), source};
  gl.shaderSource(shader, 3, parts, nullptr);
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
OutputStage::~OutputStage() {
  if (direct_) ColourCurve::set(nullptr, 0);
}

void OutputStage::setCalibration(const Calibration* c) {
  // The curve must not outlive the calibration it points to.
  if (direct_) {
    ColourCurve::set(nullptr, 0);
    direct_ = false;
  }
  calibration_ = c ? std::make_unique<Calibration>(*c) : nullptr;
}

void OutputStage::makeProgram() {
  const GLProgramCalls& gl = glProgramCalls();
  const std::string defines = "#define MODE " + std::to_string(static_cast<int>(mode_)) + "\n#define CURVE " +
                              std::to_string(curve_) + "\n#define TABLE_SIZE " + std::to_string(tableSize_) +
                              "\n#define LEVELS " + std::to_string(tableSize_) + "\n#define WALK " +
                              std::to_string(walk_) + "\n#define BINS " + std::to_string(kBins) +
                              "\n#define STEPS " + (mode_ == TEN_BIT ? "1023.0" : "255.0") + "\n";
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexShader, "");
  const GLuint fragment = vertex ? compile(gl, GL_FRAGMENT_SHADER, kFragmentShader, defines) : 0;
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
  if (!program_) return;
  // The uniforms stay with the program: set once here.
  const GLTextureCalls& gt = glTextureCalls();
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  gl.useProgram(program_);
  gt.uniform1i(gl.getUniformLocation(program_, "frame"), 0);
  gt.uniform1i(gl.getUniformLocation(program_, "table"), 1);
  gt.uniform1i(gl.getUniformLocation(program_, "bins"), 2);
  gt.uniform3f(gl.getUniformLocation(program_, "exponent"), exponent_[0], exponent_[1], exponent_[2]);
  const std::array<double, 3> w = calibration_ ? calibration_->weights() : Calibration().weights();
  gt.uniform3f(gl.getUniformLocation(program_, "weights"), static_cast<float>(w[0]), static_cast<float>(w[1]),
               static_cast<float>(w[2]));
  gl.useProgram(static_cast<GLuint>(previous));
}

namespace {
GLuint texture(GLenum internal, int width, int height, GLenum format, const float* texels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_FLOAT, texels);
  return t;
}
}  // namespace

// The table texture: the calibration's lookup rows, or the pseudo-grey levels and their bins.
void OutputStage::loadTable() {
  curve_ = 0;
  tableSize_ = 1;
  walk_ = 0;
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
  std::vector<float> bins;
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
    // Bin b holds the fractions y with sqrt(y) in [b, b + 1) / n; it names the last level
    // (at most the one before the last) at or below the bin before it begins, so that a y
    // the program puts in a neighbouring bin is still reached by walking on. The walk is the
    // most levels any bin's y can lie beyond its start, up to the end of the bin after it.
    const size_t n = static_cast<size_t>(kBins) * kBins;
    const size_t last = levels_.size() >= 2 ? levels_.size() - 2 : 0;
    bins.resize(n);
    size_t lo = 0, reach = 0;
    int walk = 1;
    for (size_t b = 0; b < n; ++b) {
      const double from = b >= 1 ? (b - 1.0) / n : 0.0, to = std::min(1.0, (b + 2.0) / n);
      while (lo < last && texels[4 * (lo + 1) + 3] <= from * from) ++lo;
      if (reach < lo) reach = lo;
      while (reach < last && texels[4 * (reach + 1) + 3] <= to * to) ++reach;
      bins[b] = static_cast<float>(lo);
      walk = std::max(walk, static_cast<int>(reach - lo));
    }
    walk_ = walk <= kLongestWalk ? walk : 0;
  } else {
    levels_.clear();
  }
  if (texels.empty()) texels.assign(4, 0.0f);
  table_ = texture(format == GL_RGBA ? GL_RGBA32F : GL_RG32F, width, height, format, texels.data());
  if (walk_ > 0) bins_ = texture(GL_R32F, kBins, kBins, GL_RED, bins.data());
}

void OutputStage::build(int width, int height) {
  destroy();
  if (mode_ == EIGHT_BIT) {
    // Colours go through the calibration as they are drawn, into the window itself.
    if (calibration_) {
      GLint bits = 8;
      glGetIntegerv(GL_RED_BITS, &bits);
      ColourCurve::set(calibration_.get(), bits >= 10 ? (1 << bits) - 1 : 255);
      direct_ = true;
    }
    return;
  }
  const GLProgramCalls& gp = glProgramCalls();
  const GLFramebufferCalls& gf = glFramebufferCalls();
  const GLTextureCalls& gt = glTextureCalls();
  if (!gp.complete() || !gf.complete() || !gt.complete()) unavailable("the driver lacks GLSL programs or framebuffers.");
  width_ = width;
  height_ = height;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  // 10 bits fit a half float's 11-bit mantissa. The 16-bit encoders without a calibration
  // pass each code through as it is: 16-bit normalised channels hold every code exactly
  // (and cost a software renderer half what full floats do). Through a calibration's curve,
  // and for the pseudo-grey levels that crowd near black, full floats.
  const GLenum internal = mode_ == TEN_BIT                                                   ? GL_RGBA16F
                          : (mode_ == MONO_PLUS_PLUS || mode_ == COLOR_PLUS_PLUS) && !calibration_ ? GL_RGBA16
                                                                                                 : GL_RGBA32F;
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
  if (bins_) glDeleteTextures(1, &bins_);
  if (program_ && glProgramCalls().deleteProgram) glProgramCalls().deleteProgram(program_);
  forget();
}

void OutputStage::forget() {
  if (framebuffer_ && AuxFramebuffer::redirectedBack() == framebuffer_) AuxFramebuffer::redirectBack(0);
  framebuffer_ = frame_ = table_ = bins_ = program_ = 0;
  if (direct_) ColourCurve::set(nullptr, 0);
  direct_ = false;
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
  gt.activeTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, bins_);
  gt.activeTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, table_);
  gt.activeTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame_);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  gp.useProgram(static_cast<GLuint>(previousProgram));
  gt.activeTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  gt.activeTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  gt.activeTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  glPopAttrib();
}

void OutputStage::beginOverlays() {
  if (direct_) ColourCurve::suspend();
  if (framebuffer_ && mode_ == MONO_PLUS_PLUS) glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
}

void OutputStage::endOverlays() {
  if (direct_) ColourCurve::resume();
  if (framebuffer_ && mode_ == MONO_PLUS_PLUS) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace Oculomata
