// Batched dots, rectangles and lines read back pixel by pixel: against the written
// coverage rules, and against the one-at-a-time primitives they stand beside.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "canvas/display.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "core/rectangle.h"

using namespace Oculomata;
using CanvasTest::RGB;
using CanvasTest::Snapshot;

namespace {

const int W = 1024, H = 768;

struct Dot {
  double x, y, d;
};

// Diameters 1 to 12 and a few fractional ones, each at an integer centre and at centres a
// quarter, a half and three quarters of a pixel off, on a grid; then dots over the edges
// and far off the canvas.
std::vector<Dot> dotTable() {
  const double diameters[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0.5, 1.5, 2.5, 3.7, 4.49, 4.5, 6.25};
  const double offsets[][2] = {{0, 0}, {0.25, 0}, {0.5, 0.5}, {0.75, 0.25}, {0.5, 0}, {0.1, 0.9}, {0.375, 0.625}};
  std::vector<Dot> t;
  int row = 0;
  for (double d : diameters) {
    int col = 0;
    for (const auto& o : offsets) {
      t.push_back({20.0 + 24 * col + o[0], 20.0 + 24 * row + o[1], d});
      ++col;
    }
    ++row;
  }
  const Dot edges[] = {{0, 0, 9}, {0, 0.1, 4}, {1023.5, 3, 3}, {1023.5, 767, 12}, {-3, 600, 10}, {1030, 5, 20}, {512, 770.5, 8},
                       {700, -2.25, 7}, {1e12, 1e12, 5}, {-1e12, 300, 4}, {600, 600, 2000}};
  for (const Dot& e : edges) t.push_back(e);
  return t;
}

bool roundCovers(const Dot& d, int i, int j) {
  const double r = d.d / 2;
  return (i - d.x) * (i - d.x) + (j - d.y) * (j - d.y) <= r * r;
}

// The block of a GL point of the dot's rounded size.
bool squareCovers(const Dot& d, int i, int j) {
  const int w = std::max(1, static_cast<int>(std::floor(d.d + 0.5)));
  const double left = w % 2 ? std::floor(d.x + 0.375) - (w - 1) / 2 : std::floor(d.x + 0.875) - w / 2;
  const double top = w % 2 ? std::ceil(d.y + 0.375) - 1 - (w - 1) / 2 : std::ceil(d.y - 0.125) - w / 2;
  return i >= left && i < left + w && j >= top && j < top + w;
}

// Where the two snapshots differ by more than tolerance in a channel, as text (empty when
// they agree).
std::string differences(const Snapshot& a, const Snapshot& b, int tolerance = 0) {
  std::string out;
  int n = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if ((std::abs(a.at(x, y).r - b.at(x, y).r) > tolerance || std::abs(a.at(x, y).g - b.at(x, y).g) > tolerance ||
           std::abs(a.at(x, y).b - b.at(x, y).b) > tolerance) &&
          n++ < 10)
        out += "(" + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.at(x, y).r) + " " +
               std::to_string(a.at(x, y).g) + " " + std::to_string(a.at(x, y).b) + " vs " +
               std::to_string(b.at(x, y).r) + " " + std::to_string(b.at(x, y).g) + " " +
               std::to_string(b.at(x, y).b) + ") ";
  return n ? std::to_string(n) + " pixels differ: " + out : "";
}

// Expects ARGUMENT ERROR and nothing drawn.
void expectRefused(const std::function<void()>& call, const std::string& what, const Snapshot& before,
                   const std::function<Snapshot()>& back) {
  try {
    call();
    ADD_FAILURE() << what << ": no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.title(), "ARGUMENT ERROR") << what;
    EXPECT_FALSE(e.message().empty()) << what;
  }
  EXPECT_EQ(differences(back(), before), "") << what;
}

}  // namespace

// Blending a colour with alpha, the software renderer rounds one level differently now and
// then between its paths for points and for polygons, and between clipped polygons and
// whole ones: a level per blend, and the tables overlap two objects here and there.
// Blended colours are compared within that; coverage and opaque colours exactly.
const int kBlendRounding = 2;

using BatchTest = CanvasFixture;

// The grid of the table in one frame (its dots lie apart), then each dot over the edges
// alone, each checked against its own rule.
TEST_F(BatchTest, DotsCoverExactlyThePixelsOfTheirRule) {
  struct ShapeCase {
    DotShape shape;
    bool (*covers)(const Dot&, int, int);
  } shapes[] = {{ROUND_DOT, roundCovers}, {SQUARE_DOT, squareCovers}};
  const std::vector<Dot> table = dotTable();
  std::vector<std::vector<Dot>> frames(1);
  for (const Dot& d : table) {
    if (d.x >= 10 && d.x < 500 && d.y >= 10 && d.y < 500)
      frames[0].push_back(d);
    else
      frames.push_back({d});
  }
  for (const ShapeCase& s : shapes) {
    for (const std::vector<Dot>& frame : frames) {
      canvas->clear(Color::black, Canvas::BACK);
      for (const Dot& d : frame) canvas->dots({Point(d.x, d.y)}, d.d, Color::white, s.shape);
      const Snapshot got = back();
      // Which dot each pixel belongs to, by the rule, over each dot's reach.
      std::vector<const Dot*> owner(W * H, nullptr);
      for (const Dot& d : frame) {
        const double reach = d.d / 2 + 2;
        auto within = [](double v, int size) { return int(std::min(std::max(v, 0.0), size - 1.0)); };
        for (int y = within(d.y - reach, H); y <= within(d.y + reach, H); ++y)
          for (int x = within(d.x - reach, W); x <= within(d.x + reach, W); ++x)
            if (s.covers(d, x, y)) owner[y * W + x] = &d;
      }
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const Dot* o = owner[y * W + x];
          const RGB p = got.at(x, y);
          if (!(p == (o ? white : black))) {
            ADD_FAILURE() << (s.shape == ROUND_DOT ? "round" : "square") << " dots: pixel (" << x << ", " << y
                          << ") is " << p.r << " " << p.g << " " << p.b << "; expected "
                          << (o ? "in the dot of " + std::to_string(o->d) + " at (" + std::to_string(o->x) + ", " +
                                      std::to_string(o->y) + ")"
                                : std::string("outside every dot"));
            return;
          }
        }
    }
  }
}

// Thousands of round dots at random centres in one call, over the edges too, overlapping
// here and there: the frame is the union of their rules, pixel for pixel.
TEST_F(BatchTest, ManyRoundDotsInOneCallCoverTheUnionOfTheirRules) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(-10, W + 10), y(-10, H + 10);
  for (double d : {1.3, 2.0, 3.5, 4.0, 5.0, 6.9, 7.5, 8.0}) {
    std::vector<Point> ps;
    for (int k = 0; k < 3000; ++k) ps.emplace_back(x(rng), y(rng));
    canvas->clear(Color::black, Canvas::BACK);
    canvas->dots(ps, d, Color::white);
    const Snapshot got = back();
    std::vector<char> want(W * H, 0);
    for (const Point& p : ps) {
      const Dot dot{p.x, p.y, d};
      for (int j = std::max(0, int(p.y - d)); j <= std::min(H - 1, int(p.y + d)); ++j)
        for (int i = std::max(0, int(p.x - d)); i <= std::min(W - 1, int(p.x + d)); ++i)
          if (roundCovers(dot, i, j)) want[j * W + i] = 1;
    }
    int wrong = 0;
    std::string first;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i)
        if ((got.at(i, j) == white) != bool(want[j * W + i]) && wrong++ == 0)
          first = "(" + std::to_string(i) + ", " + std::to_string(j) + ")";
    EXPECT_EQ(wrong, 0) << "diameter " << d << ": first at " << first;
  }
}

// A square dot is the block a GL point of that size fills, here on this renderer.
TEST_F(BatchTest, SquareDotsMatchGlPoints) {
  std::vector<Dot> table;
  for (const Dot& d : dotTable())
    if (d.d == std::floor(d.d) && d.d <= 12 && d.x > 0 && d.x < W && d.y > 0 && d.y < H) table.push_back(d);
  canvas->clear(Color::black, Canvas::BACK);
  for (const Dot& d : table) canvas->dots({Point(d.x, d.y)}, d.d, Color::white, SQUARE_DOT);
  const Snapshot batched = back();
  canvas->clear(Color::black, Canvas::BACK);
  for (const Dot& d : table) {
    glPointSize(static_cast<GLfloat>(d.d));
    canvas->pix(d.x, d.y, Color::white);
  }
  glPointSize(1);
  EXPECT_EQ(differences(batched, back()), "");
}

// Per-dot colours with alpha, some overlapping, blend in order as the pixels of the rule
// filled one at a time do.
TEST_F(BatchTest, PerDotColoursBlendInOrderAsSinglePixelsDo) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  // Dots all well inside the canvas, and dots over its edges too.
  for (double margin : {-20.0, 10.0}) {
    std::uniform_real_distribution<double> x(-margin, W + margin), y(-margin, H + margin);
    for (DotShape shape : {ROUND_DOT, SQUARE_DOT}) {
      for (double d : {1.0, 3.0, 4.0, 6.5, 11.0}) {
        std::vector<Point> ps;
        std::vector<Color> cs;
        for (int k = 0; k < 300; ++k) {
          ps.emplace_back(std::round(x(rng) * 4) / 4, std::round(y(rng) * 4) / 4);
          cs.emplace_back(unit(rng), unit(rng), unit(rng), k % 3 ? unit(rng) : 1.0);
        }
        canvas->clear(Color(0.3), Canvas::BACK);
        canvas->dots(ps, d, cs, shape);
        const Snapshot batched = back();
        canvas->clear(Color(0.3), Canvas::BACK);
        for (std::size_t k = 0; k < ps.size(); ++k) {
          const Dot dot{ps[k].x, ps[k].y, d};
          for (int y = std::max(0, int(dot.y - d) - 2); y <= std::min(H - 1, int(dot.y + d) + 2); ++y)
            for (int x = std::max(0, int(dot.x - d) - 2); x <= std::min(W - 1, int(dot.x + d) + 2); ++x)
              if (shape == ROUND_DOT ? roundCovers(dot, x, y) : squareCovers(dot, x, y))
                canvas->rect(Rectangle().set(x, y, x, y), cs[k]);
        }
        EXPECT_EQ(differences(batched, back(), kBlendRounding), "")
            << (shape == ROUND_DOT ? "round " : "square ") << d << " margin " << margin;
      }
    }
  }
}

// rects against rect, one colour and per-rectangle colours, over seeded random shapes
// (some over the edges, far off, flipped or with fractional edges).
TEST_F(BatchTest, RectsFillAsRectDoes) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> x(-40, W + 20), y(-40, H + 20), size(0, 60);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Rectangle> rs;
  std::vector<Color> cs;
  for (int k = 0; k < 400; ++k) {
    Rectangle r;
    r.left = x(rng);
    r.top = y(rng);
    r.right = r.left + size(rng);
    r.bottom = r.top + size(rng);
    if (k % 17 == 0) std::swap(r.left, r.right);
    if (k % 13 == 0) r.left += 0.25, r.bottom += 0.5;
    rs.push_back(r);
    cs.emplace_back(unit(rng), unit(rng), unit(rng), k % 2 ? unit(rng) : 1.0);
  }
  const Color one(0.2, 0.7, 0.9, 0.6);

  canvas->rects(rs, one);
  const Snapshot batchedOne = back();
  canvas->clear(Color::black, Canvas::BACK);
  for (const Rectangle& r : rs) canvas->rect(r, one);
  EXPECT_EQ(differences(batchedOne, back(), kBlendRounding), "") << "one colour";

  canvas->clear(Color::black, Canvas::BACK);
  canvas->rects(rs, cs);
  const Snapshot batchedMany = back();
  canvas->clear(Color::black, Canvas::BACK);
  for (std::size_t k = 0; k < rs.size(); ++k) canvas->rect(rs[k], cs[k]);
  EXPECT_EQ(differences(batchedMany, back(), kBlendRounding), "") << "per-rectangle colours";

  // Opaque colours: exact.
  for (Color& c : cs) c.a = 1.0;
  canvas->clear(Color::black, Canvas::BACK);
  canvas->rects(rs, cs);
  const Snapshot batchedOpaque = back();
  canvas->clear(Color::black, Canvas::BACK);
  for (std::size_t k = 0; k < rs.size(); ++k) canvas->rect(rs[k], cs[k]);
  EXPECT_EQ(differences(batchedOpaque, back()), "") << "opaque colours";

  // Edges far beyond the canvas: clipped to it, rows 5 to 9 across the whole width.
  Rectangle far;
  far.set(-1e12, 5, 1e12, 9);
  canvas->clear(Color::black, Canvas::BACK);
  canvas->rects({far}, Color::white);
  const Snapshot s = back();
  EXPECT_EQ(s.countNot(black, 0, 0, W - 1, H - 1), 5 * W);
  EXPECT_EQ(s.countNot(black, 0, 5, W - 1, 9), 5 * W);
}

// lines of width 1 against line, and wider lines against a GL wide line, over seeded
// random segments: integer and fractional ends, all directions, some beyond the edges.
TEST_F(BatchTest, LinesDrawAsLineDoes) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(-100, W + 100), y(-100, H + 100);
  std::vector<Point> ends;
  for (int k = 0; k < 200; ++k) {
    const bool whole = k % 2 == 0;
    auto at = [&](double v) { return whole ? std::round(v) : v; };
    ends.emplace_back(at(x(rng)), at(y(rng)));
    ends.emplace_back(at(x(rng)), at(y(rng)));
  }
  ends.emplace_back(100, 100);  // a segment of no length
  ends.emplace_back(100, 100);
  ends.emplace_back(-1e9, 400);  // reaching far beyond the canvas
  ends.emplace_back(1e9, 400);
  for (double width : {1.0, 3.0}) {
    canvas->clear(Color::black, Canvas::BACK);
    canvas->lines(ends, width, Color::yellow);
    const Snapshot batched = back();
    canvas->clear(Color::black, Canvas::BACK);
    glLineWidth(static_cast<GLfloat>(width));
    for (std::size_t k = 0; k < ends.size(); k += 2) {
      if (ends[k].x == -1e9)
        canvas->line(-5000, 400, 6000, 400, Color::yellow);  // the same row, cut nearer
      else
        canvas->line(ends[k], ends[k + 1], Color::yellow);
    }
    glLineWidth(1);
    EXPECT_EQ(differences(batched, back()), "") << "width " << width;
  }
}

// Segments with ends far off the canvas, up to the largest doubles, draw the pixels of the
// same line with its ends nearer (within the margin the batch leaves as they are); those
// missing the canvas, or only passing by a corner, draw what the nearer line draws.
TEST_F(BatchTest, FarOffLinesDrawAsTheSameLineCutNearer) {
  const double big = std::numeric_limits<double>::max();
  struct Case {
    const char* what;
    Point a, b;            // far ends
    Point nearA, nearB;    // ends on the same line, just beyond the canvas
  } cases[] = {
      {"row 100 from x = ±1e20", {-1e20, 100.5}, {1e20, 100.5}, {-50, 100.5}, {W + 50, 100.5}},
      {"row 200 from x = ±1e308", {-1e308, 200.5}, {1e308, 200.5}, {-50, 200.5}, {W + 50, 200.5}},
      {"row 300 between the largest doubles", {big, 300.5}, {-big, 300.5}, {W + 50, 300.5}, {-50, 300.5}},
      {"column 400 from y = ±1e20", {400.5, 1e20}, {400.5, -1e20}, {400.5, H + 50}, {400.5, -50}},
      {"column 500 from y = ±1e308", {500.5, -1e308}, {500.5, 1e308}, {500.5, -50}, {500.5, H + 50}},
      {"far ends on other rows, crossing at row 100", {-1e20, -300}, {1e20, 501}, {-50, 100.5}, {W + 50, 100.5}},
      {"the diagonal y = x from ±1e20", {-1e20, -1e20}, {1e20, 1e20}, {-50, -50}, {H + 50, H + 50}},
      {"y = x / 2 from ±1e308", {1e308, 0.5e308}, {-1e308, -0.5e308}, {W + 50, W / 2 + 25}, {-50, -25}},
      {"y = 2x from ±1e300", {-1e300, -2e300}, {1e300, 2e300}, {-25, -50}, {H / 2 + 25, H + 50}},
      {"one end on the canvas, one at 1e308", {512.5, 384.5}, {1e308, 384.5}, {512.5, 384.5}, {W + 50, 384.5}},
      {"only the first row", {-1e20, 0.5}, {1e20, 0.5}, {-50, 0.5}, {W + 50, 0.5}},
      {"only the last column", {W - 0.5, -1e308}, {W - 0.5, 1e308}, {W - 0.5, -50}, {W - 0.5, H + 50}},
      {"through the corner: y = −x", {-1e20, 1e20}, {1e20, -1e20}, {-50, 50}, {50, -50}},
      {"the row above the canvas", {-1e20, -0.5}, {1e20, -0.5}, {-50, -0.5}, {W + 50, -0.5}},
      {"the column right of the canvas", {W + 0.5, -1e20}, {W + 0.5, 1e20}, {W + 0.5, -50}, {W + 0.5, H + 50}},
      {"far above the canvas", {-1e308, -1e300}, {1e308, -1e300}, {-50, -1000}, {W + 50, -1000}},
  };
  for (double width : {1.0, 3.0})
    for (const Case& c : cases) {
      canvas->clear(Color::black, Canvas::BACK);
      canvas->lines({c.nearA, c.nearB}, width, Color::yellow);
      const Snapshot nearer = back();
      canvas->clear(Color::black, Canvas::BACK);
      canvas->lines({c.a, c.b}, width, Color::yellow);
      EXPECT_EQ(differences(back(), nearer), "") << c.what << ", width " << width;
    }
  // Read back exactly: the row from ±1e20 is the whole of row 100 and nothing else.
  canvas->clear(Color::black, Canvas::BACK);
  canvas->lines({Point(-1e20, 100.5), Point(1e20, 100.5)}, 1, Color::white);
  const Snapshot s = back();
  EXPECT_EQ(s.countNot(black, 0, 0, W - 1, H - 1), W);
  EXPECT_EQ(s.countNot(black, 0, 100, W - 1, 100), W);
}

// The Display forms draw on the default canvas as the Canvas forms do.
TEST_F(BatchTest, DisplayFormsDrawOnTheDefaultCanvas) {
  Rectangle r;
  r.set(10, 10, 12, 11);
  Display::dots({Point(100, 100)}, 3, Color::white, SQUARE_DOT);
  Display::dots({Point(200, 100)}, 1, std::vector<Color>{Color::red});
  Display::rects({r}, Color::green);
  Display::rects({r.dup().shift(0, 10)}, std::vector<Color>{Color::blue});
  Display::lines({Point(300, 50), Point(309, 50)}, 1, Color::white);
  const Snapshot s = back();
  EXPECT_EQ(s.countNot(black, 0, 0, W - 1, H - 1), 9 + 1 + 6 + 6 + 9);
  EXPECT_EQ(s.at(99, 99), white);
  EXPECT_EQ(s.at(200, 100), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(12, 11), (RGB{0, 255, 0}));
  EXPECT_EQ(s.at(12, 21), (RGB{0, 0, 255}));
  EXPECT_EQ(s.at(300, 50), white);
}

// Empty batches draw nothing; bad input is refused before anything is drawn.
TEST_F(BatchTest, EmptyBatchesDrawNothingAndBadInputIsRefused) {
  const std::vector<Point> none;
  canvas->dots(none, 4, Color::white);
  canvas->dots(none, 4, std::vector<Color>{}, SQUARE_DOT);
  canvas->rects({}, Color::white);
  canvas->rects({}, std::vector<Color>{});
  canvas->lines(none, 2, Color::white);
  const Snapshot blank = back();
  EXPECT_EQ(blank.countNot(black, 0, 0, W - 1, H - 1), 0);

  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<Point> two = {Point(50, 50), Point(60, 60)};
  Rectangle good;
  good.set(5, 5, 20, 20);
  Rectangle bad = good;
  bad.right = nan;
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"diameter 0", [&] { canvas->dots(two, 0, Color::white); }},
      {"diameter below 0", [&] { canvas->dots(two, -3, Color::white, SQUARE_DOT); }},
      {"diameter NaN", [&] { canvas->dots(two, nan, Color::white); }},
      {"diameter infinite", [&] { canvas->dots(two, inf, Color::white); }},
      {"fewer colours than dots", [&] { canvas->dots(two, 3, std::vector<Color>{Color::red}); }},
      {"colours for no dots", [&] { canvas->dots(none, 3, std::vector<Color>{Color::red}); }},
      {"more colours than dots", [&] { canvas->dots(two, 3, std::vector<Color>(3, Color::red), SQUARE_DOT); }},
      {"a NaN centre after a good one", [&] { canvas->dots({Point(50, 50), Point(nan, 5)}, 3, Color::white); }},
      {"an infinite centre", [&] { canvas->dots({Point(50, 50), Point(5, -inf)}, 3, Color::white, SQUARE_DOT); }},
      {"diameter 0 with colours", [&] { canvas->dots(two, 0, std::vector<Color>(2, Color::red)); }},
      {"fewer colours than rectangles", [&] { canvas->rects({good, good}, std::vector<Color>{Color::red}); }},
      {"a NaN rectangle edge", [&] { canvas->rects({good, bad}, Color::white); }},
      {"an infinite rectangle edge", [&] {
         Rectangle r = good;
         r.top = -inf;
         canvas->rects({good, r}, std::vector<Color>(2, Color::red));
       }},
      {"line width 0", [&] { canvas->lines(two, 0, Color::white); }},
      {"line width NaN", [&] { canvas->lines(two, nan, Color::white); }},
      {"an odd number of line ends", [&] { canvas->lines({Point(1, 1), Point(9, 9), Point(5, 5)}, 1, Color::white); }},
      {"an infinite line end", [&] { canvas->lines({Point(1, 1), Point(9, 9), Point(5, 5), Point(inf, 5)}, 1, Color::white); }},
      {"a NaN line end", [&] { canvas->lines({Point(1, 1), Point(9, 9), Point(-1e20, nan), Point(1e20, 5)}, 1, Color::white); }},
      {"Display: mismatched colours", [&] { Display::dots(two, 2, std::vector<Color>{}); }},
  };
  for (const Case& c : cases) expectRefused(c.call, c.what, blank, [this] { return back(); });
}

// The GL state is as it was, apart from the current colour; a client array the caller left
// on stays on and is not read.
TEST_F(BatchTest, DrawingLeavesTheRendererStateAsItFoundIt) {
  struct Probe {
    const char* name;
    std::function<double()> read;
  } probes[] = {
      {"line width", [] { GLfloat v; glGetFloatv(GL_LINE_WIDTH, &v); return double(v); }},
      {"point size", [] { GLfloat v; glGetFloatv(GL_POINT_SIZE, &v); return double(v); }},
      {"vertex array", [] { return double(glIsEnabled(GL_VERTEX_ARRAY)); }},
      {"colour array", [] { return double(glIsEnabled(GL_COLOR_ARRAY)); }},
      {"normal array", [] { return double(glIsEnabled(GL_NORMAL_ARRAY)); }},
      {"blending", [] { return double(glIsEnabled(GL_BLEND)); }},
      {"texturing", [] { return double(glIsEnabled(GL_TEXTURE_2D)); }},
      {"matrix mode", [] { GLint v; glGetIntegerv(GL_MATRIX_MODE, &v); return double(v); }},
      {"vertex array size", [] { GLint v; glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &v); return double(v); }},
      {"shade model", [] { GLint v; glGetIntegerv(GL_SHADE_MODEL, &v); return double(v); }},
      {"program", [] { GLint v; glGetIntegerv(GL_CURRENT_PROGRAM, &v); return double(v); }},
      {"program point size", [] { return double(glIsEnabled(GL_PROGRAM_POINT_SIZE)); }},
      {"point smoothing", [] { return double(glIsEnabled(GL_POINT_SMOOTH)); }},
      {"array buffer", [] { GLint v; glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &v); return double(v); }},
      {"generic arrays", [] {
         double on = 0;
         for (GLuint a = 1; a < 16; ++a) {
           GLint v = 0;
           glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v);
           on += v << a;
         }
         return on;
       }},
  };
  // Something else's vertex array state, left on: a three-component normal array.
  static const GLfloat normals[3 * 64] = {};
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 0, normals);
  // A buffer of the program's own bound for arrays: the batches' arrays are not read from it.
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
  glPointSize(2);
  std::vector<double> before;
  for (const Probe& p : probes) before.push_back(p.read());
  Rectangle r;
  r.set(1, 1, 5, 5);
  canvas->dots({Point(10, 10), Point(30, 10)}, 5, Color::white);
  canvas->dots({Point(10, 30)}, 5, std::vector<Color>{Color::red}, SQUARE_DOT);
  canvas->rects({r}, std::vector<Color>{Color::green});
  canvas->lines({Point(50, 50), Point(90, 60)}, 4, Color::white);
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(probes[k].read(), before[k]) << probes[k].name;
  const Snapshot s = back();
  EXPECT_EQ(s.at(10, 10), white);
  EXPECT_EQ(s.at(30, 12), white);
  EXPECT_EQ(s.at(10, 30), (RGB{255, 0, 0}));
  EXPECT_EQ(s.at(3, 3), (RGB{0, 255, 0}));
  EXPECT_EQ(s.at(70, 55), white);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
  glPointSize(1);
  glDisableClientState(GL_NORMAL_ARRAY);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
