#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The ambiguous-motion display's per-frame geometry, as pure functions of the variables
// and the frame counter.
#include "app/demo_bars.h"
#include "core/rectangle.h"

namespace Vantorel {

// The six adjustable values.
struct AmbSettings {
  double ratio = 1.0;     // "Path-length Ratio"
  int barWidth = 6;       // "Bar Width", W
  int soa = 2;            // "SOA", frames per step
  int eccentricity = 80;  // "Eccentricity", E
  int direction = 1;      // "Motion Direction", D
};

// One frame's path and step.
struct AmbFrame {
  int R;        // bar spacing in bar widths: ratio + 1, truncated
  int L;        // path length, a multiple of 2RW not above 600
  int N;        // bars per row
  int left;     // path ends
  int right;    // (left and right)
  int counter;  // the frame counter after this frame's advance
  int step;     // counter / SOA
  bool showBars;  // counter % SOA == 0
};

// Path, bar count and the advanced counter for the frame after `counter`.
AmbFrame ambFrame(const AmbSettings& v, int counter);

// Places bars 0 to N - 1 of both rows, wrapped into the path.
void ambPlaceBars(const AmbSettings& v, const AmbFrame& f, Oculomata::Rectangle* upper,
                  Oculomata::Rectangle* lower);

// Bar j's colour at step s: red when j + s is even.
inline BarHue ambBarHue(int j, int s) { return alternatingHue(j + s); }

}  // namespace Vantorel
