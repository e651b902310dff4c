// Batched drawing allocates nothing once its arrays have grown: a counting global
// operator new (this program only) watches 60 frames of 10,000 moving dots, with
// rectangles and lines beside them.
#include <gtest/gtest.h>

#include <vector>

#include "canvas_fixture.h"
#include "support/counting_new.h"

using CountingNew::allocations;
using CountingNew::counting;

using namespace Oculomata;

using BatchAllocationTest = CanvasFixture;

TEST_F(BatchAllocationTest, SixtyFramesOfTenThousandDotsAllocateNothing) {
  std::vector<Point> centres;
  std::vector<Color> colors;
  std::vector<Rectangle> rs;
  std::vector<Point> ends;
  for (int k = 0; k < 10000; ++k) {
    centres.emplace_back((k * 37) % 1024 + 0.25 * (k % 4), (k * 53) % 768 + 0.5 * (k % 2));
    colors.emplace_back((k % 7) / 7.0, (k % 5) / 5.0, 1.0, 0.75);
  }
  for (int k = 0; k < 1000; ++k) {
    rs.emplace_back();
    rs.back().set((k * 41) % 1000, (k * 29) % 740, (k * 41) % 1000 + 4 + k % 16, (k * 29) % 740 + 4 + k % 11);
    ends.emplace_back((k * 13) % 1024, (k * 7) % 768);
  }
  const std::vector<Color> rectColors(colors.begin(), colors.begin() + 1000);
  long counted = 0;
  for (int frame = 0; frame < 70; ++frame) {
    for (Point& p : centres) p.x = p.x + 2 > 1030 ? -6 : p.x + 2;  // moving, some over the edges
    canvas->clear(Color::black, Canvas::BACK);
    counting = frame >= 10;  // the first frames grow the arrays
    canvas->dots(centres, 4, Color::white);
    canvas->dots(centres, 3, colors, SQUARE_DOT);
    canvas->rects(rs, colors[0]);
    canvas->rects(rs, rectColors);
    canvas->lines(ends, 1, Color::white);
    counting = false;
    counted += allocations;
    allocations = 0;
    canvas->flip();
  }
  EXPECT_EQ(counted, 0);
}
