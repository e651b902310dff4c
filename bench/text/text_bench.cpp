// What text costs per frame, by the way it is drawn: twelve console-like strings a frame
// on a 1024x768 canvas, each way timed over the same frames in one run (process CPU, the
// renderer's threads included, with glFinish at the end of each frame; no swap, no wait).
//   lists    glBitmap display lists at a raster position (the bitmap font's lists)
//   rects    Canvas::msg: the glyphs' rectangles, one batch of quads per string
//   texture  one alpha texture of all glyphs, one nearest-filtered quad per glyph with
//            alpha testing (drawn here only, for the comparison)
// Starts its own Xvfb unless --display is given.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "canvas/canvas.h"
#include "canvas/font_minimum_glyphs.h"
#include "core/exception.h"
#include "support/private_server.h"

using namespace Oculomata;

namespace {
const char* const kTexts[6] = {"Path-length Ratio", "Bar Width", "SOA", "Eccentricity", "Motion Direction",
                               "Green luminance"};

void listsText(const char* text, int x, int y, const Color& c) {
  glPushMatrix();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColor4d(c.r, c.g, c.b, c.a);
  glRasterPos2d(x, y);
  for (const char* p = text; *p; ++p) glCallList(Canvas::font_minimum[*p & 0x7f]);
  glPopAttrib();
  glPopMatrix();
}

// All glyphs side by side in one 1024 x 8 alpha texture, 8 columns each.
GLuint glyphTexture() {
  std::vector<unsigned char> alpha(1024 * 8, 0);
  for (int c = 0; c < 128; ++c)
    for (int r = 0; r < 7; ++r)
      for (int b = 0; b < 8; ++b)
        if (FontMinimum::font_minimum_GEN[7 * c + r] & (0x80 >> b)) alpha[r * 1024 + 8 * c + b] = 255;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1024, 8, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return t;
}

void textureText(GLuint t, const char* text, int x, int y, const Color& c) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glAlphaFunc(GL_GREATER, 0.0f);
  glColor4d(c.r, c.g, c.b, c.a);
  glBegin(GL_QUADS);
  for (const char* p = text; *p; ++p) {
    const int g = *p & 0x7f, w = FontMinimum::font_minimum_proportion[g];
    const float u0 = 8 * g / 1024.0f, u1 = (8 * g + w) / 1024.0f;
    glTexCoord2f(u0, 0), glVertex2i(x, y - 6);
    glTexCoord2f(u1, 0), glVertex2i(x + w, y - 6);
    glTexCoord2f(u1, 7 / 8.0f), glVertex2i(x + w, y + 1);
    glTexCoord2f(u0, 7 / 8.0f), glVertex2i(x, y + 1);
    x += w + 1;
  }
  glEnd();
  glPopAttrib();
}
}  // namespace

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  const int frames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600),
            rounds = BenchSupport::countSetting("OCULOMATA_BENCH_ROUNDS", 3);
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    const GLuint texture = glyphTexture();
    const Color half(1.0, 1.0, 1.0, 0.5);
    const char* names[4] = {"none", "lists", "rects", "texture"};
    double total[4] = {};
    // Rounds interleave the ways, so a change of load on the machine hits each alike.
    for (int round = 0; round < rounds; ++round) {
      for (int way = 0; way < 4; ++way) {
        const double start = BenchSupport::processCpuMs();
        for (int f = 0; f < frames; ++f) {
          canvas.clear(Color::black, Canvas::BACK);
          for (int k = 0; k < 12; ++k) {
            const char* text = kTexts[k % 6];
            const int x = 30 + (k / 6) * 400, y = 30 + 50 * (k % 6);
            const Color& c = k % 6 ? half : Color::white;
            if (way == 1) listsText(text, x, y, c);
            if (way == 2) canvas.msg(text, x, y, c);
            if (way == 3) textureText(texture, text, x, y, c);
          }
          glFinish();
        }
        total[way] += BenchSupport::processCpuMs() - start;
      }
    }
    std::printf("twelve strings a frame, %d frames x %d rounds; process CPU per frame:\n", frames, rounds);
    const double none = total[0] / (frames * rounds);
    for (int way = 0; way < 4; ++way) {
      const double perFrame = total[way] / (frames * rounds);
      std::printf("  %-8s %.3f ms  (text alone %.3f ms)\n", names[way], perFrame, perFrame - none);
    }
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
