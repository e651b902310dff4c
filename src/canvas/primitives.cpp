// Points, lines, rectangles, ovals, clearing, copying and the progress bar.
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/gl_color.h"
#include "core/constants.h"
#include "platform/aux_buffers.h"
#include "platform_gl.h"

namespace Oculomata {

// Display list names, one per size level, static and so shared by every canvas. They stay 0 until
// setFillOvalPrimitives() runs, which must happen before oval() can draw.
unsigned int Canvas::drawOvalPrimitives[4] = {0, 0, 0, 0};
unsigned int Canvas::fillOvalPrimitives[4] = {0, 0, 0, 0};

void Canvas::pix(double x, double y, const Color& c) const {
  glColor(c);
  glBegin(GL_POINTS);
  glVertex2d(x, y);
  glEnd();
}

void Canvas::pix(const Point& p, const Color& c) const { pix(p.x, p.y, c); }

// xs, ys and cs must each hold n entries; an n of zero or less draws nothing. The colour is set
// before its vertex because GL gives a vertex the colour current when it is issued.
void Canvas::pix(int n, double* xs, double* ys, const Color* cs) const {
  glBegin(GL_POINTS);
  for (int i = 0; i < n; ++i) {
    glColor(cs[i]);
    glVertex2d(xs[i], ys[i]);
  }
  glEnd();
}

void Canvas::pix(int n, double* xs, double* ys, const Color& c) const {
  glColor(c);
  glBegin(GL_POINTS);
  for (int i = 0; i < n; ++i) glVertex2d(xs[i], ys[i]);
  glEnd();
}

void Canvas::pix(int n, const Point* ps, const Color* cs) const {
  glBegin(GL_POINTS);
  for (int i = 0; i < n; ++i) {
    glColor(cs[i]);
    glVertex2d(ps[i].x, ps[i].y);
  }
  glEnd();
}

void Canvas::line(double x1, double y1, double x2, double y2, const Color& c) const {
  glColor(c);
  glBegin(GL_LINES);
  glVertex2d(x1, y1);
  glVertex2d(x2, y2);
  glEnd();
}

void Canvas::line(const Point& a, const Point& b, const Color& c) const { line(a.x, a.y, b.x, b.y, c); }

void Canvas::rect(const Rectangle& r, const Color& c) const {
  glColor(c);
  // right and bottom are inclusive pixels while glRectd takes edges, hence the + 1: left 10 and
  // right 19 give edges 10 and 20, ten columns.
  glRectd(r.left, r.top, r.right + 1, r.bottom + 1);
}

// Needs a current GL context, since display lists belong to one; a new context that shares no
// lists needs this run again.
void Canvas::setFillOvalPrimitives() {
  unsigned int* sets[2] = {fillOvalPrimitives, drawOvalPrimitives};
  for (unsigned int* lists : sets) {
    const GLuint base = glGenLists(4);
    for (int i = 0; i < 4; ++i) lists[i] = base + i;
    if (base == 0) continue;
    for (int level = 0; level < 4; ++level) {
      // n grows as 25, 34.5, 47.6 and 65.7, so the loop emits 25, 35, 48 and 66 vertices. The
      // fraction shortens the last step, and the vertex after the loop closes the outline at angle
      // 0.
      const double n = std::pow(5.0, 2.0 + 0.2 * level);
      glNewList(base + level, GL_COMPILE);
      glBegin(GL_POLYGON);
      for (int j = 0; j < n; ++j) {
        const double a = 2.0 * PI * j / n;
        // The circle fills the unit square from (0, 0) to (1, 1), so oval() needs only a scale to
        // the size and a move to the top left corner.
        glVertex2f(static_cast<GLfloat>(0.5 + 0.5 * std::cos(a)),
                   static_cast<GLfloat>(0.5 + 0.5 * std::sin(a)));
      }
      glVertex2f(1.0f, 0.5f);
      glEnd();
      glEndList();
    }
  }
}

void Canvas::oval(Rectangle& r, const Color& c) const {
  const double w = r.getWidth();
  const double h = r.getHeight();
  glPushMatrix();
  // Saves the current colour among the rest, so unlike rect() or line() an oval leaves the
  // caller's colour as it was.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColor(c);
  glTranslatef(static_cast<GLfloat>(r.left), static_cast<GLfloat>(r.top), 0);
  glScalef(static_cast<GLfloat>(w), static_cast<GLfloat>(h + 1), 1);
  // The width alone picks the smoothness: 100 pixels gives level 2, the 48-vertex polygon, however
  // tall the oval is.
  const int level = w < 8 ? 0 : w < 64 ? 1 : w < 512 ? 2 : 3;
  glCallList(fillOvalPrimitives[level]);
  glPopAttrib();
  glPopMatrix();
}

void Canvas::clear(Color given, TargetSurface t) {
  // glClearColor takes raw values, so the colour curve has to be applied here by hand.
  const Color c = ColourCurve::through(given);
  glClearColor(static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g), static_cast<GLfloat>(c.b),
               static_cast<GLfloat>(c.a));
  if (t == BACK || t == BOTH) {
    if (t == BOTH) {
      AuxBuffers::selectDraw(AuxBuffers::FRONT);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    AuxBuffers::selectDraw(AuxBuffers::BACK);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (t == FRONT) {
    AuxBuffers::selectDraw(AuxBuffers::FRONT);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // BACK is left selected whichever surface was cleared, so later drawing never lands on the front
  // by accident.
  AuxBuffers::selectDraw(AuxBuffers::BACK);
}

void Canvas::clear(TargetSurface t) { clear(clearColor_, t); }

void Canvas::copy(Rectangle& source, const Rectangle& target, bool fillSource, const Color& fillColor) const {
  // Window rows count from the bottom: canvas row b is window row height - 1 - b. With
  // the 0.375 shift a raster position on canvas row b + 1 writes its first row into row b.
  glRasterPos2d(target.left, target.bottom + 1);
  // GL wants the block's lowest window row: on a canvas 600 high, a source bottom of 99 gives row
  // 500.
  glCopyPixels(static_cast<GLint>(source.left), static_cast<GLint>(height_ - 1 - source.bottom),
               static_cast<GLsizei>(source.getWidth()), static_cast<GLsizei>(source.getHeight()),
               GL_COLOR);
  // Filled only after the copy has read the pixels; where source and target overlap, the fill
  // covers that part of the copy.
  if (fillSource) rect(source, fillColor);
}

void Canvas::progressbar(double ratio) {
  // A negative ratio passes through here and is stopped by the ratio > 0 test, leaving the bare
  // background.
  ratio = std::isnan(ratio) ? 0.0 : std::min(1.0, ratio);  // NaN fills nothing
  AuxBuffers::selectDraw(AuxBuffers::FRONT);
  rect(progressRect_, progressBgColor_);
  if (ratio > 0) {
    Rectangle fill;
    fill.set(progressRect_.left, progressRect_.top,
             progressRect_.left + std::trunc(ratio * progressRect_.getWidth()), progressRect_.bottom);
    rect(fill, progressColor_);
  }
  // No swap follows drawing to the front buffer, so the flush is what sends the bar on its way to
  // the screen.
  glFlush();
  AuxBuffers::selectDraw(AuxBuffers::BACK);
}

// Only stores the bar's place and colours; nothing shows until progressbar(ratio) is called.
void Canvas::progressbar(Rectangle& r, Color fill, Color background) {
  progressRect_ = r;
  progressColor_ = fill;
  progressBgColor_ = background;
}

void Canvas::progressbar(double left, double top, double right, double bottom, Color fill,
                         Color background) {
  Rectangle r(left, top, right, bottom);
  progressbar(r, fill, background);
}

}  // namespace Oculomata
