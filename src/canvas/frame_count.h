#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// How many refresh periods a frame missed, from intervals measured at the clock's full
// resolution. Pure functions: no clock, no canvas.

namespace Oculomata {

// Periods by which interval (ms) overran the periods asked (each period ms long): the
// overrun rounded to whole periods, never negative. An on-time frame is within a fraction
// of a period of what was asked; a missed retrace adds a whole period.
int missedPeriods(double interval, int periods, double period);
// Periods missed by a frame whose onset came interval ms after a time stamp taken between
// retraces: the first retrace after the stamp, within one period of it, was due. An onset
// up to tolerance ms beyond one period still counts as that retrace.
int missedAfterStamp(double interval, double period, double tolerance);

}  // namespace Oculomata
