#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The mixed-motion display's per-frame geometry, as pure functions of the variables and
// the counters: single bars stepping along a path and groups of twelve touching bars.
#include "app/demo_bars.h"
#include "core/rectangle.h"

namespace Vantorel {

// The eight adjustable values (the green luminance only colours the bars).
struct MixSettings {
  int type = 1;           // "Stimulus Type", T
  int mode = 0;           // "Mode", M: 0 continuous, 1 space-started trials
  int duration = 500;     // "Duration", Dur, in milliseconds
  int barWidth = 5;       // "Bar Width", W
  int eccentricity = 120; // "Eccentricity", E
  int soa = 1;            // "SOA", frames per step
  int direction = 1;      // "Motion Direction", D
};

// Values fixed at the start of a loop pass; a trial keeps them for all its frames.
struct MixPass {
  int W;      // the bar width that multiplies the step in centre positions
  int L;      // path length, a multiple of 50W not above 700
  int S;      // single-bar spacing, 25W
  int N;      // single bars per set and groups per row
  int left;   // path ends
  int right;  // (left and right)
  int cycle;  // 25 x SOA frames
  int c;      // the loop-pass counter after this pass's advance
  int s;      // c / SOA, the step, 0 to 24
};

// Path and counters for the pass after counter c.
MixPass mixPass(int barWidth, int soa, int c);

// Row heights of set P and set Q: P above when D is 1, below otherwise.
struct MixRows {
  // The rows' heights.
  int yP;
  int yQ;
};
// The row heights for an eccentricity and a motion direction.
MixRows mixRows(int eccentricity, int direction);

// Bar j's colour at step t: red when j + t is even. Group bar i of group k: red when
// i + k is even.
inline BarHue mixStepHue(int j, int t) { return alternatingHue(j + t); }
inline BarHue mixGroupHue(int i, int k) { return alternatingHue(i + k); }

// A mode-0 frame's bars (plan is emptied first): the pass's step, the current settings.
void mixMode0Bars(const MixPass& p, const MixSettings& now, Oculomata::Rectangle* P,
                  Oculomata::Rectangle* Q, Oculomata::Rectangle* groupsP,
                  Oculomata::Rectangle* groupsQ, BarPlan& plan);

// Frames of the three phases of a trial, for frame rate F (whole Hz). Types without a
// phase get 0 frames there.
struct MixPhases {
  // Frames of the first, second and third phase.
  int p1;
  int p2;
  int p3;
};
// The phase frames of a trial of stimulus type type lasting duration ms, at F Hz.
MixPhases mixPhases(int type, int F, int duration);

// Bars of a phase-1 frame of a trial (plan is emptied first).
void mixPhase1Bars(int type, const MixPass& p, const MixSettings& now, Oculomata::Rectangle* P,
                   Oculomata::Rectangle* Q, BarPlan& plan);
// Bars of phase-2 frame n of a trial (plan is emptied first); returns that frame's step t.
int mixPhase2Bars(int type, int n, const MixPass& p, const MixSettings& now,
                  Oculomata::Rectangle* P, Oculomata::Rectangle* Q, Oculomata::Rectangle* groupsP,
                  Oculomata::Rectangle* groupsQ, BarPlan& plan);
// Bars of a phase-3 frame of a trial, at step sLast (plan is emptied first).
void mixPhase3Bars(int type, int sLast, const MixPass& p, const MixSettings& now,
                   Oculomata::Rectangle* P, Oculomata::Rectangle* Q, BarPlan& plan);

}  // namespace Vantorel
