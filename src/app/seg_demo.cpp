/*
 * Each frame copies the variables into one settings value, derives the geometry from it and the
 * counter, plans the bars, draws them and flips. Frame, masks and bars therefore agree with each
 * other even when a variable changes between frames.
 */
#include "app/seg_demo.h"

#include <vector>

#include "app/display_settings.h"
#include "app/seg_geometry.h"
#include "canvas/canvas.h"
#include "console/independent.h"
#include "core/range.h"
#include "input/input.h"

using namespace Oculomata;

void SegDemo() {
  int T = 1;
  int I = 2;
  int W = 10;
  int E = 40;
  int D = 1;
  double G = 1.0;

  // Destroyed before the variables above, so no registration outlives its variable.
  Vantorel::Registrations reg;
  Range r;
  Independent << reg(T) | "Stimulus Type" | (1.0 <= r <= 3.0) | 1 | 1;
  Independent << reg(I) | "Bar Interval" | (2.0 <= r <= 6.0) | 2 | 1;
  Independent << reg(W) | "Bar Width" | (3.0 <= r <= 10.0) | 1 | 1;
  Independent << reg(E) | "Eccentricity" | (20.0 <= r <= 140.0) | 10 | 20;
  Independent << reg(D) | "Motion Direction" | (-1.0 <= r <= 1.0) | 1 | 2;
  Independent << reg(G) | "Green Luminance" | (0.0 <= r <= 1.0) | 0.05 | 0.05;

  Color red, green;
  Rectangle fixation;
  std::vector<Rectangle> P(512);
  std::vector<Rectangle> Q(512);
  Rectangle leftMask, rightMask;
  Vantorel::BarPlan plan;
  // At W = 3 and I = 2 a row has 648 / 6 = 108 bars, so two rows take 216 entries.
  plan.reserve(1024);

  Canvas canvas(DW, DH, 32, DFreq, Canvas::FULLSCREEN);
  int c = 0;

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    red.set(1, 0, 0);
    green.set(0.0, G, 0.0);
    const Vantorel::SegSettings v{T, I, W, E, D};
    const Vantorel::SegFrame f = Vantorel::segFrame(v, c);
    fixation.set(5, 5).centering(DW * 0.5, DH * 0.5);
    Vantorel::segMasks(f, leftMask, rightMask);
    c = f.c;

    canvas.clear(Color::black, Canvas::BACK);
    canvas.rect(fixation, Color::white);
    Vantorel::segBars(v, f, P.data(), Q.data(), plan);
    for (const Vantorel::BarDraw& d : plan) {
      canvas.rect(*d.bar, d.hue == Vantorel::BarHue::RED ? red : green);
    }
    canvas.varcheck(Vantorel::segTemporalFrequency(DFreq, I), 320, 80, Color::white, false);
    // Drawn after the bars, so the masks hide the path's ends, where drifting bars appear and
    // vanish as the cycle wraps.
    canvas.rect(leftMask, Color::black);
    canvas.rect(rightMask, Color::black);
    canvas.flip();
  }
}
