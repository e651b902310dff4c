#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The segmentation display's per-frame geometry, as pure functions of the variables and
// the frame counter.
#include "app/demo_bars.h"
#include "core/rectangle.h"

namespace Vantorel {

// The six adjustable values.
struct SegSettings {
  int type = 1;           // "Stimulus Type", T: 1 drift, 2 counterphase flicker, 3 both
  int interval = 2;       // "Bar Interval", I
  int barWidth = 10;      // "Bar Width", W
  int eccentricity = 40;  // "Eccentricity", E
  int direction = 1;      // "Motion Direction", D
};

// One frame's path, masks and phase.
struct SegFrame {
  int L;      // path length, a multiple of 2WI not above 650
  int N;      // bars per set
  int left;   // path ends
  int right;  // (left and right)
  int MW;     // mask width: left + 2IW
  int c;      // the frame counter after this frame's advance, 0 to 2I - 1
  bool first; // c == 0: the flicker's first colour assignment
  bool half;  // c == I: the flicker's exchanged colours
};

// Path, masks and the advanced counter for the frame after `c`.
SegFrame segFrame(const SegSettings& v, int c);

// Sets the two masks, MW x 600, covering the screen edges and the path ends.
void segMasks(const SegFrame& f, Oculomata::Rectangle& leftMask, Oculomata::Rectangle& rightMask);

// Places the frame's bars in P and Q and lists the ones to draw, in drawing order
// (plan is emptied first). Bars of a set that is not shown keep their last places.
void segBars(const SegSettings& v, const SegFrame& f, Oculomata::Rectangle* P,
             Oculomata::Rectangle* Q, BarPlan& plan);

// The printed temporal frequency in Hz: refresh / (2I).
inline double segTemporalFrequency(double refresh, int interval) {
  return refresh / (2 * interval);
}

}  // namespace Vantorel
