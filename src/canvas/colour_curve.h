#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Colours linearised on their way to GL. In EIGHT_BIT output with a calibration the frame
// is drawn straight into the window (no off-screen frame, no pass at the flip), and each
// colour the canvas hands to GL is replaced by the output levels that give it: channel by
// channel, the level of the calibration's fraction(), in double precision, rounded to the
// window's own steps. Set by the canvas's output stage; off (colours as given) otherwise
// and while the overlays are drawn. Main thread only.
#include <cstdint>

#include "core/color.h"

namespace Oculomata {

class Calibration;

namespace ColourCurve {

// Makes calibration (null: none) the curve colours go through, with steps (255 for 8 bits
// per channel) the window's levels. The calibration must outlive its use.
void set(const Calibration* calibration, int steps);
// The calibration in use, or null.
const Calibration* active();
// Off and on again around drawing that is shown as given (the overlays); resume restores
// what suspend found.
void suspend();
void resume();
// c with each of red, green and blue at its level (alpha as it is); c itself when off.
Color through(const Color& c);
// The 8-bit level of fraction f of channel (0 red, 1 green, 2 blue) under the active
// curve (f as a byte when off).
uint8_t level8(double f, int channel);

}  // namespace ColourCurve
}  // namespace Oculomata
