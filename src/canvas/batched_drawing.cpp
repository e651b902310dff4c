// Dots, rectangles and lines in batches: the pixels each object covers are worked out
// here, exactly, and the whole batch goes to the renderer as one vertex array.
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/batch_buffer.h"
#include "canvas/canvas.h"
#include "canvas/dot_coverage.h"
#include "canvas/dot_program.h"
#include "canvas/gl_color.h"
#include "core/exception.h"
#include "platform_gl.h"

namespace Oculomata {

namespace {

[[noreturn]] void argumentError(const std::string& message) {
  throw Exception(typeid(Canvas), "ARGUMENT ERROR", message);
}

void checkSize(const char* what, double size) {
  if (!(size > 0) || std::isinf(size)) argumentError(std::string(what) + " must be a finite number above 0.");
}

void checkFinite(double x, double y, const char* what) {
  if (!std::isfinite(x) || !std::isfinite(y)) argumentError(std::string(what) + " must be finite numbers.");
}

void checkColorCount(std::size_t objects, std::size_t colors) {
  if (objects != colors)
    argumentError("the number of colours (" + std::to_string(colors) + ") must equal the number of objects (" +
                  std::to_string(objects) + ").");
}

// Pixels of a round dot as quads: rows of pixel spans, neighbouring rows with the same
// span merged into one quad.
void roundDot(BatchBuffer& out, double x, double y, double r, int width, int height) {
  int top = 0, bottom = 0;
  if (!roundDotRows(y, r, height, top, bottom)) return;
  if (std::ceil(x - r) - 1 > width - 1.0 || std::floor(x + r) + 1 < 0) return;
  const double r2 = r * r;
  int runTop = 0, runLo = 0, runHi = -1;  // the open run of rows with one span
  bool open = false;
  for (int j = top; j <= bottom; ++j) {
    int lo = 0, hi = -1;  // left as they are when the row holds no pixel
    roundDotSpan(x, y, r2, j, width, lo, hi);
    if (open && (lo != runLo || hi != runHi)) {
      out.quad(static_cast<float>(runLo), static_cast<float>(runTop), static_cast<float>(runHi + 1),
               static_cast<float>(j));
      open = false;
    }
    if (!open && lo <= hi) {
      open = true;
      runTop = j;
      runLo = lo;
      runHi = hi;
    }
  }
  if (open)
    out.quad(static_cast<float>(runLo), static_cast<float>(runTop), static_cast<float>(runHi + 1),
             static_cast<float>(bottom + 1));
}

// Round dots go to the renderer as one masked point each below this diameter, where every
// dot fits a point's mask; larger ones as spans, whose quads then outweigh their count.
bool roundAsPoints(double diameter, int width, int height) {
  return diameter < DotMask::kMaxSize && width >= DotMask::kMaxSize && height >= DotMask::kMaxSize &&
         width <= 65536 && height <= 65536;
}

// First column and first row of the w x w block of a GL point at (x, y) (the header's
// rule). Rows count down the canvas but up the window, so a row's tie goes the other way.
double squareLeft(double x, int w) { return w % 2 ? std::floor(x + 0.375) - (w - 1) / 2 : std::floor(x + 0.875) - w / 2; }
double squareTop(double y, int w) { return w % 2 ? std::ceil(y + 0.375) - 1 - (w - 1) / 2 : std::ceil(y - 0.125) - w / 2; }

// Square dots go to the renderer as GL points when the middle of every block lies on the
// canvas or its edge and the renderer draws points of that size, else as quads: a point
// whose middle is off the canvas is dropped whole, while one whose middle is on it is cut
// at the edges. A point is placed at its block's middle, clear of ties.
bool squaresAsPoints(const std::vector<Point>& centres, int w, int width, int height) {
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  if (w > range[1]) return false;
  for (const Point& p : centres) {
    checkFinite(p.x, p.y, "dot centres");
    const double middleX = squareLeft(p.x, w) + w / 2.0, middleY = squareTop(p.y, w) + w / 2.0;
    if (!(middleX >= 0 && middleX <= width && middleY >= 0 && middleY <= height)) return false;
  }
  return true;
}

void squarePoint(BatchBuffer& out, double x, double y, int w) {
  out.vertex(static_cast<float>(squareLeft(x, w) + w / 2.0 - 0.375),
             static_cast<float>(squareTop(y, w) + w / 2.0 - 0.375));
}

void squareDot(BatchBuffer& out, double x, double y, int w, int width, int height) {
  const double x0 = std::max(squareLeft(x, w), 0.0), x1 = std::min(squareLeft(x, w) + w, double(width));
  const double y0 = std::max(squareTop(y, w), 0.0), y1 = std::min(squareTop(y, w) + w, double(height));
  if (x0 >= x1 || y0 >= y1) return;
  out.quad(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
}

// Edges as rect hands them to the renderer, kept within a pixel or two of the canvas so
// that far-off values never lose precision as floats; no covered pixel changes.
float rectEdge(double v, int size) { return static_cast<float>(std::min(std::max(v, -2.0), size + 2.0)); }

// a·d − b·c, within an ulp or two of the exact value (Kahan's form, with fused
// multiply-adds), however much the two products cancel.
double crossDifference(double a, double d, double b, double c) {
  const double bc = b * c;
  return std::fma(a, d, -bc) + std::fma(-b, c, bc);
}

// clipSegment along the segment's longer axis u (v the other): |u2 − u1| ≥ |v2 − v1|.
bool clipAlong(double& u1, double& v1, double& u2, double& v2, double ulo, double vlo, double uhi, double vhi) {
  // Scaled by a power of two (exactly) to below 1, so that no product below overflows.
  int e = 0;
  std::frexp(std::max({std::fabs(u1), std::fabs(v1), std::fabs(u2), std::fabs(v2), std::fabs(ulo), std::fabs(vlo),
                       std::fabs(uhi), std::fabs(vhi)}),
             &e);
  auto scaled = [e](double x) { return std::ldexp(x, -e); };
  const double a1 = scaled(u1), b1 = scaled(v1), a2 = scaled(u2), b2 = scaled(v2);
  const double alo = scaled(ulo), blo = scaled(vlo), ahi = scaled(uhi), bhi = scaled(vhi);
  const double du = a2 - a1, dv = b2 - b1;
  if (du == 0) return a1 >= alo && a1 <= ahi && b1 >= blo && b1 <= bhi;  // a point
  // The line: dv·u − du·v = c. The cut ends are found from c rather than from the far
  // ends, so that their error is a fraction of an ulp of the box, not of the ends.
  const double c = crossDifference(a1, b2, a2, b1);
  double lo = std::max(std::min(a1, a2), alo), hi = std::min(std::max(a1, a2), ahi);
  if (dv != 0) {
    const double ua = (c + du * blo) / dv, ub = (c + du * bhi) / dv;
    lo = std::max(lo, std::min(ua, ub));
    hi = std::min(hi, std::max(ua, ub));
  } else if (b1 < blo || b1 > bhi) {
    return false;
  }
  if (!(lo <= hi)) return false;
  // An end that was not cut stays as it was.
  auto cut = [&](double a, double& u, double& v) {
    if (a == scaled(u)) return;
    const double b = dv == 0 ? b1 : std::min(std::max((dv * a - c) / du, blo), bhi);
    u = std::ldexp(a, e);
    v = std::ldexp(b, e);
  };
  const bool forward = a1 <= a2;
  cut(forward ? lo : hi, u1, v1);
  cut(forward ? hi : lo, u2, v2);
  return true;
}

// Clips the segment to the box [lo, hi] (both axes' bounds given); false when it misses.
// The cut ends lie on the given line to a small fraction of a pixel, however far off its
// ends are, up to the largest doubles; non-finite ends miss.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double xlo, double ylo, double xhi,
                 double yhi) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  // Halved first, so that a difference of two ends cannot overflow.
  if (std::fabs(x2 / 2 - x1 / 2) >= std::fabs(y2 / 2 - y1 / 2))
    return clipAlong(x1, y1, x2, y2, xlo, ylo, xhi, yhi);
  return clipAlong(y1, x1, y2, x2, ylo, xlo, yhi, xhi);
}

}  // namespace

// The objects' geometry goes into batch_ first and is drawn only when all of it was
// valid, so a bad object draws nothing at all.
void Canvas::dots(const std::vector<Point>& centres, double diameter, const Color& c, DotShape shape) const {
  checkSize("a dot diameter", diameter);
  if (shape == ROUND_DOT && roundDotPoints(centres, diameter, &c, nullptr)) return;
  batch_.clear();
  const int w = std::max(1, static_cast<int>(std::min(std::floor(diameter + 0.5), 1e9)));
  const bool points = shape == SQUARE_DOT && squaresAsPoints(centres, w, width_, height_);
  for (const Point& p : centres) {
    checkFinite(p.x, p.y, "dot centres");
    if (points)
      squarePoint(batch_, p.x, p.y, w);
    else if (shape == SQUARE_DOT)
      squareDot(batch_, p.x, p.y, w, width_, height_);
    else
      roundDot(batch_, p.x, p.y, diameter / 2, width_, height_);
  }
  glColor(c);
  drawDots(points, w);
}

void Canvas::dots(const std::vector<Point>& centres, double diameter, const std::vector<Color>& colors,
                  DotShape shape) const {
  checkSize("a dot diameter", diameter);
  checkColorCount(centres.size(), colors.size());
  if (shape == ROUND_DOT && roundDotPoints(centres, diameter, nullptr, &colors)) return;
  batch_.clear();
  const int w = std::max(1, static_cast<int>(std::min(std::floor(diameter + 0.5), 1e9)));
  const bool points = shape == SQUARE_DOT && squaresAsPoints(centres, w, width_, height_);
  for (std::size_t k = 0; k < centres.size(); ++k) {
    const Point& p = centres[k];
    checkFinite(p.x, p.y, "dot centres");
    if (points)
      squarePoint(batch_, p.x, p.y, w);
    else if (shape == SQUARE_DOT)
      squareDot(batch_, p.x, p.y, w, width_, height_);
    else
      roundDot(batch_, p.x, p.y, diameter / 2, width_, height_);
    batch_.colorUpTo(colors[k]);
  }
  drawDots(points, w);
}

bool Canvas::roundDotPoints(const std::vector<Point>& centres, double diameter, const Color* c,
                            const std::vector<Color>* colours) const {
  if (!roundAsPoints(diameter, width_, height_) || !dotProgram_.available(openTime_.ticks)) return false;
  batch_.clear();
  const double r = diameter / 2;
  DotMask m;
  uint32_t words[4];
  for (std::size_t k = 0; k < centres.size(); ++k) {
    const Point& p = centres[k];
    checkFinite(p.x, p.y, "dot centres");
    if (!roundDotMask(p.x, p.y, r, width_, height_, m)) return false;
    if (m.size == 0) continue;
    DotProgram::words(m, words);
    batch_.vertex(words);
    if (colours) batch_.colorUpTo((*colours)[k]);
  }
  if (c) glColor(*c);
  dotProgram_.draw(batch_.words(), batch_.colors(), static_cast<int>(batch_.size()));
  return true;
}

void Canvas::drawDots(bool points, int size) const {
  if (!points) {
    batch_.draw(GL_QUADS);
    return;
  }
  glPushAttrib(GL_POINT_BIT);
  glDisable(GL_POINT_SMOOTH);
  glPointSize(static_cast<GLfloat>(size));
  batch_.draw(GL_POINTS);
  glPopAttrib();
}

void Canvas::rects(const std::vector<Rectangle>& rs, const Color& c) const {
  batch_.clear();
  batch_.reserveMore(4 * rs.size(), false);
  for (const Rectangle& r : rs) {
    checkFinite(r.left, r.top, "rectangle edges");
    checkFinite(r.right, r.bottom, "rectangle edges");
    batch_.quad(rectEdge(r.left, width_), rectEdge(r.top, height_), rectEdge(r.right + 1, width_),
                rectEdge(r.bottom + 1, height_));
  }
  glColor(c);
  batch_.draw(GL_QUADS);
}

void Canvas::rects(const std::vector<Rectangle>& rs, const std::vector<Color>& colors) const {
  checkColorCount(rs.size(), colors.size());
  batch_.clear();
  batch_.reserveMore(4 * rs.size(), true);
  for (std::size_t k = 0; k < rs.size(); ++k) {
    const Rectangle& r = rs[k];
    checkFinite(r.left, r.top, "rectangle edges");
    checkFinite(r.right, r.bottom, "rectangle edges");
    batch_.quad(rectEdge(r.left, width_), rectEdge(r.top, height_), rectEdge(r.right + 1, width_),
                rectEdge(r.bottom + 1, height_));
    batch_.colorUpTo(colors[k]);
  }
  batch_.draw(GL_QUADS);
}

void Canvas::lines(const std::vector<Point>& endpoints, double width, const Color& c) const {
  checkSize("a line width", width);
  if (endpoints.size() % 2) argumentError("line end points must come in pairs.");
  batch_.clear();
  batch_.reserveMore(endpoints.size(), false);
  // Segments reaching far beyond the canvas are cut at a margin around it, so that their
  // ends stay exact as floats; segments within it go to the renderer unchanged.
  const double margin = 1024 + width;
  const double xlo = -margin, ylo = -margin, xhi = width_ + margin, yhi = height_ + margin;
  for (std::size_t k = 0; k < endpoints.size(); k += 2) {
    double x1 = endpoints[k].x, y1 = endpoints[k].y, x2 = endpoints[k + 1].x, y2 = endpoints[k + 1].y;
    checkFinite(x1, y1, "line end points");
    checkFinite(x2, y2, "line end points");
    const bool within = std::min(x1, x2) >= xlo && std::max(x1, x2) <= xhi && std::min(y1, y2) >= ylo &&
                        std::max(y1, y2) <= yhi;
    if (!within && !clipSegment(x1, y1, x2, y2, xlo, ylo, xhi, yhi)) continue;
    batch_.vertex(static_cast<float>(x1), static_cast<float>(y1));
    batch_.vertex(static_cast<float>(x2), static_cast<float>(y2));
  }
  glColor(c);
  glPushAttrib(GL_LINE_BIT);
  glLineWidth(static_cast<GLfloat>(width));
  batch_.draw(GL_LINES);
  glPopAttrib();
}

}  // namespace Oculomata
