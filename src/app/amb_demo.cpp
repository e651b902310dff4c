/*
 * Runs the display as a loop that works out everything afresh on each frame from the current
 * values of the variables, so a change takes effect on the next frame. The frame counter is the
 * only animation state carried over: ambFrame advances it, ambPlaceBars turns it into positions,
 * and the loop draws and flips.
 */
#include "app/amb_demo.h"

#include <vector>

#include "app/amb_geometry.h"
#include "app/display_settings.h"
#include "canvas/canvas.h"
#include "console/independent.h"
#include "core/point.h"
#include "core/range.h"
#include "input/input.h"

using namespace Oculomata;

void AmbDemo() {
  double ratio = 1.0;
  int W = 6;
  int SOA = 2;
  int E = 80;
  int D = 1;
  double G = 1.0;

  Vantorel::Registrations reg;
  Range r;
  Independent << reg(ratio) | "Path-length Ratio" | (1.0 <= r <= 6.0) | 2 | 0.5;
  Independent << reg(W) | "Bar Width" | (3.0 <= r <= 10.0) | 1 | 1;
  Independent << reg(SOA) | "SOA" | (1.0 <= r <= 10.0) | 1 | 1;
  Independent << reg(E) | "Eccentricity" | (10.0 <= r <= 140.0) | 10 | 20;
  // ambPlaceBars compares this with 1 alone, so 0 would move the rows the same way as -1.
  Independent << reg(D) | "Motion Direction" | (-1.0 <= r <= 1.0) | 1 | 2;
  Independent << reg(G) | "Green luminance" | (0.0 <= r <= 1.0) | 0.05 | 0.05;

  Color red, green;
  Rectangle fixation;
  // Ample room for a row: with the spacing at least 2 bar widths and the width at least 3, a row
  // has at most 600 / 6 = 100 bars.
  std::vector<Rectangle> upper(512);
  std::vector<Rectangle> lower(512);

  Point centre;
  centre.set(DW * 0.5, DH * 0.5);
  fixation.set(5, 5).centering(centre);

  Canvas canvas(DW, DH, 32, DFreq, Canvas::FULLSCREEN);
  int counter = 0;

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    red.set(1.0, 0.0, 0.0);
    green.set(0.0, G, 0.0);
    const Vantorel::AmbSettings v{ratio, W, SOA, E, D};
    const Vantorel::AmbFrame f = Vantorel::ambFrame(v, counter);
    counter = f.counter;
    Vantorel::ambPlaceBars(v, f, upper.data(), lower.data());

    canvas.clear(Color::black, Canvas::BACK);
    canvas.rect(fixation, Color::white);
    // Bars are drawn on one frame in every SOA; the others show the fixation square alone. With
    // SOA 2, bars and blank alternate.
    if (f.showBars) {
      for (int j = 0; j < f.N; ++j) {
        const Color& c = Vantorel::ambBarHue(j, f.step) == Vantorel::BarHue::RED ? red : green;
        canvas.rect(upper[j], c);
        canvas.rect(lower[j], c);
      }
    }
    canvas.flip();
  }
}
