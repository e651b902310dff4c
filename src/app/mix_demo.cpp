/*
 * Runs a frame loop: each pass takes path and counter from mixPass, fills a plan of bar pointers
 * and draws it before the flip. Mode 0 draws one frame of bars per pass; mode 1 shows blank frames
 * until space starts a trial of up to three phases. A trial holds its type, pass geometry and
 * colours but calls now() afresh for each frame. The plan points into the rectangle arrays, so
 * these must keep their size.
 */
#include "app/mix_demo.h"

#include <vector>

#include "app/display_settings.h"
#include "app/mix_geometry.h"
#include "canvas/canvas.h"
#include "console/independent.h"
#include "core/range.h"
#include "input/input.h"

using namespace Oculomata;
using Vantorel::BarPlan;

namespace {

// The three colours of a pass.
struct Hues {
  Color red, green, yellow;
};

void drawPlan(Canvas& canvas, const BarPlan& plan, const Hues& h) {
  for (const Vantorel::BarDraw& d : plan) {
    canvas.rect(*d.bar, Vantorel::hueColor(d.hue, h.red, h.green, h.yellow));
  }
}

// A black frame without the fixation.
void blankFrame(Canvas& canvas) {
  canvas.clear(Color::black, Canvas::BACK);
  canvas.flip();
}

// A trial frame or a mode-0 frame: black, the fixation, the planned bars.
void barFrame(Canvas& canvas, const Rectangle& fixation, const BarPlan& plan, const Hues& h) {
  canvas.clear(Color::black, Canvas::BACK);
  canvas.rect(fixation, Color::white);
  drawPlan(canvas, plan, h);
  canvas.flip();
}

}  // namespace

void MixDemo() {
  int T = 1;
  int M = 0;
  int Dur = 500;
  int W = 5;
  int E = 120;
  int SOA = 1;
  int D = 1;
  double G = 1.0;

  // Declared after the variables, so it is destroyed before them and unregisters them while they
  // still exist.
  Vantorel::Registrations reg;
  Range r;
  Independent << reg(T) | "Stimulus Type" | (1.0 <= r <= 3.0) | 1 | 1;
  Independent << reg(M) | "Mode" | (0.0 <= r <= 1.0) | 1 | 1;
  Independent << reg(Dur) | "Duration" | (200.0 <= r <= 3000.0) | 100 | 100;
  Independent << reg(W) | "Bar Width" | (2.0 <= r <= 12.0) | 1 | 1;
  Independent << reg(E) | "Eccentricity" | (20.0 <= r <= 140.0) | 10 | 20;
  Independent << reg(SOA) | "SOA" | (1.0 <= r <= 8.0) | 1 | 1;
  Independent << reg(D) | "Motion Direction" | (-1.0 <= r <= 1.0) | 1 | 2;
  Independent << reg(G) | "Green luminance" | (0.0 <= r <= 1.0) | 0.05 | 0.05;

  Hues h;
  Rectangle fixation;
  fixation.set(5, 5).centering(DW * 0.5, DH * 0.5);
  std::vector<Rectangle> P(512), Q(512), groupsP(1024), groupsQ(1024);
  BarPlan plan;
  // Reserved ahead so that planning a frame need not allocate: at W = 2 there are 14 groups, and a
  // group pair takes 14 x 12 x 2 = 336 entries.
  plan.reserve(2048);

  Canvas canvas(DW, DH, 32, DFreq, Canvas::FULLSCREEN);
  int c = 0;
  const int F = static_cast<int>(DFreq);
  // The variables as they are now; the console may change them at any flip.
  auto now = [&] { return Vantorel::MixSettings{T, M, Dur, W, E, SOA, D}; };

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    h.red.set(1, 0, 0);
    h.green.set(0.0, G, 0.0);
    h.yellow.set(1.0, G, 0.0);
    const Vantorel::MixPass p = Vantorel::mixPass(W, SOA, c);
    c = p.c;

    if (M == 0) {
      Vantorel::mixMode0Bars(p, now(), P.data(), Q.data(), groupsP.data(), groupsQ.data(), plan);
      barFrame(canvas, fixation, plan, h);
    }
    // M is read again: a change made during the flip above acts in this pass.
    if (M != 1) continue;
    if (!Input::get(Keyboard::SPACE, Keyboard::PUSHED)) {
      blankFrame(canvas);
      continue;
    }

    // One trial. The escape key is not asked until it is over.
    const int type = T;
    blankFrame(canvas);
    const int p1 = Vantorel::mixPhases(type, F, Dur).p1;
    for (int n = 0; n < p1; ++n) {
      Vantorel::mixPhase1Bars(type, p, now(), P.data(), Q.data(), plan);
      barFrame(canvas, fixation, plan, h);
    }
    // Computed again so that a Dur changed during phase 1 counts: at 60 Hz, 500 ms gives p1 = 180,
    // p2 = 30 and p3 = 60.
    const Vantorel::MixPhases phases = Vantorel::mixPhases(type, F, Dur);
    if (type == 2) {
      // The loop's own counter runs here, so the next pass goes on from p2: at SOA 1, 30 becomes
      // 31 % 25 = 6.
      for (c = 0; c < phases.p2; ++c) {
        Vantorel::mixPhase2Bars(type, c, p, now(), P.data(), Q.data(), groupsP.data(),
                                groupsQ.data(), plan);
        barFrame(canvas, fixation, plan, h);
      }
    } else {
      // Keeps the last frame's step for phase 3: with 30 frames at SOA 1, n = 29 gives 29 % 25 =
      // 4, and the yellow bars stand at step 4.
      int sLast = 0;
      for (int n = 0; n < phases.p2; ++n) {
        sLast = Vantorel::mixPhase2Bars(type, n, p, now(), P.data(), Q.data(), groupsP.data(),
                                        groupsQ.data(), plan);
        barFrame(canvas, fixation, plan, h);
      }
      if (phases.p3 > 0) {
        for (c = 0; c < phases.p3; ++c) {
          Vantorel::mixPhase3Bars(type, sLast, p, now(), P.data(), Q.data(), plan);
          barFrame(canvas, fixation, plan, h);
        }
      }
    }
    blankFrame(canvas);
  }
}
