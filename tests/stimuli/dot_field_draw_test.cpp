// DotField::draw puts on the canvas exactly what Canvas::dots draws for its positions()
// moved to the aperture's centre, read back pixel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/display.h"
#include "canvas_fixture.h"
#include "stimuli/dot_field.h"

using namespace Oculomata;

namespace {

using DotFieldDrawTest = CanvasFixture;

bool same(const CanvasTest::Snapshot& a, const CanvasTest::Snapshot& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.at(x, y) == b.at(x, y))) return false;
  return true;
}

TEST_F(DotFieldDrawTest, DrawsWhatCanvasDotsDrawsForItsPositions) {
  DotField::Settings centred;  // at the canvas's centre, round dots
  centred.count = 300, centred.fieldSize = 500, centred.seed = 21;
  DotField::Settings placed = centred;  // square dots in a square aperture off the centre
  placed.centre = Point(300.25, 200.5), placed.shape = SQUARE_DOT, placed.diameter = 3, placed.color = Color(1, 0.5, 0);
  placed.aperture = DotField::SQUARE, placed.fieldSize = 180;
  for (const DotField::Settings& s : {centred, placed}) {
    DotField field(s);
    field.step();
    field.draw(*canvas);
    const CanvasTest::Snapshot drawn = back();
    ASSERT_GT(drawn.countNot(black, 0, 0, 1023, 767), 300);

    canvas->clear(Color::black, Canvas::BACK);
    const Point centre = s.centre.x == 0 && s.centre.y == 0 ? canvas->getCenter() : s.centre;
    std::vector<Point> at;
    for (const Point& p : field.positions()) at.emplace_back(centre.x + p.x, centre.y + p.y);
    canvas->dots(at, s.diameter, s.color, s.shape);
    EXPECT_TRUE(same(drawn, back()));

    // draw() goes to the default canvas, the fixture's.
    ASSERT_EQ(Display::the_canvas, canvas.get());
    canvas->clear(Color::black, Canvas::BACK);
    field.draw();
    EXPECT_TRUE(same(drawn, back()));
    canvas->clear(Color::black, Canvas::BACK);
  }
}

}  // namespace
