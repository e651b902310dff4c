// The segment font: numbers drawn with line segments like a seven-segment display.
#include <charconv>
#include <type_traits>

#include "canvas/canvas.h"
#include "canvas/gl_color.h"
#include "platform_gl.h"

namespace Oculomata {

unsigned int Canvas::font_LCD[128] = {};
int Canvas::font_LCD_height = 0;

namespace {
// Seven segments in a 1 x 2 cell, (x1, y1, x2, y2), y downwards.
const int lcdSegments[7][4] = {
    {0, 0, 1, 0},  // top
    {0, 0, 0, 1},  // upper left
    {1, 0, 1, 1},  // upper right
    {0, 1, 1, 1},  // middle
    {0, 1, 0, 2},  // lower left
    {1, 1, 1, 2},  // lower right
    {0, 2, 1, 2},  // bottom
};

// Bit s set: segment s is drawn. Codes with no segments show a point at (8, 0).
int glyphMask(int code) {
  switch (code) {
    case '!': return 0x77;
    case '-': return 0x08;
    case '0': return 0x77;
    case '1': return 0x24;
    case '2': return 0x5d;
    case '3': return 0x6d;
    case '4': return 0x2e;
    case '5': return 0x6b;
    case '6': return 0x7b;
    case '7': return 0x27;
    case '8': return 0x7f;
    case '9': return 0x2f;
    case 'A': return 0x3f;
    case 'B': return 0x7a;
    case 'C': return 0x53;
    case 'D': return 0x7c;
    case 'E': return 0x5b;
    case 'F': return 0x1b;
    case 'G': return 0x73;
    case 'H': return 0x3e;
    case 'I': return 0x20;
    case 'J': return 0x64;
    case 'O': return 0x77;
    default: return 0;
  }
}

// Scales the unit segments to pixels: x8, the first coordinate along the segment's run
// moved in by one so segments do not overlap at their joints, then lifted by 16.
void scaledSegments(int out[7][4]) {
  for (int s = 0; s < 7; ++s) {
    int x1 = lcdSegments[s][0] * 8, y1 = lcdSegments[s][1] * 8;
    int x2 = lcdSegments[s][2] * 8, y2 = lcdSegments[s][3] * 8;
    if (x1 != x2) x1 += 1;
    if (y1 != y2) y1 += 1;
    out[s][0] = x1;
    out[s][1] = y1 - 16;
    out[s][2] = x2;
    out[s][3] = y2 - 16;
  }
}
}  // namespace

void Canvas::setfontLCD() {
  int segments[7][4];
  scaledSegments(segments);
  const GLuint base = glGenLists(128);
  font_LCD[0] = base;
  if (base != 0) {
    for (int c = 0; c < 128; ++c) {
      font_LCD[c] = base + c;
      glNewList(base + c, GL_COMPILE);
      const int mask = glyphMask(c);
      if (mask != 0) {
        glBegin(GL_LINES);
        for (int s = 0; s < 7; ++s) {
          if (!(mask & (1 << s))) continue;
          glVertex2i(segments[s][0], segments[s][1]);
          glVertex2i(segments[s][2], segments[s][3]);
        }
      } else {
        glBegin(GL_POINTS);
        glVertex2i(8, 0);
      }
      glEnd();
      glEndList();
    }
  }
  font_LCD_height = 19;
}

namespace {
// The text a default std::stringstream gives for value: decimal integers, and doubles in
// general notation with 6 significant digits. No allocation; the classic locale.
struct NumberText {
  char chars[32];
  int length = 0;
  template <class T>
  explicit NumberText(T value) {
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
      r = std::to_chars(chars, chars + sizeof chars, value, std::chars_format::general, 6);
    } else {
      r = std::to_chars(chars, chars + sizeof chars, value);
    }
    length = r.ec == std::errc() ? static_cast<int>(r.ptr - chars) : 0;
  }
};
}  // namespace

template <class T>
void Canvas::var(T value, double x, double y, Color c, bool leftAligned) const {
  const NumberText number(value);
  const char* const first = number.chars;
  const char* const last = number.chars + number.length;
  glPushMatrix();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColor(c);
  if (leftAligned) {
    glTranslatef(static_cast<GLfloat>(x - 12), static_cast<GLfloat>(y), 0);
    for (const char* p = first; p != last; ++p) {
      glTranslatef(12, 0, 0);
      glCallList(font_LCD[static_cast<unsigned char>(*p) & 0x7f]);
    }
  } else {
    glTranslatef(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0);
    for (const char* p = last; p != first;) {
      glTranslatef(-12, 0, 0);
      glCallList(font_LCD[static_cast<unsigned char>(*--p) & 0x7f]);
    }
  }
  glPopAttrib();
  glPopMatrix();
}

template <class T>
void Canvas::varcheck(T value, double x, double y, Color c, bool leftAligned) const {
  var(value, x, y, c, leftAligned);
}

template void Canvas::var<int>(int, double, double, Color, bool) const;
template void Canvas::var<long>(long, double, double, Color, bool) const;
template void Canvas::var<double>(double, double, double, Color, bool) const;
template void Canvas::varcheck<double>(double, double, double, Color, bool) const;

}  // namespace Oculomata
