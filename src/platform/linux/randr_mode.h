#pragma once
// Display modes of an X screen through RandR: finding the mode for a request, switching
// to it and back. The rate of a mode is its whole-number refresh in Hz; 0 (a server that
// reports none) counts as 60.
#include <X11/Xlib.h>

namespace Oculomata {

struct ScreenMode {
  int sizeIndex = -1;
  unsigned short rotation = 1;
  short rate = 0;   // as the server reports it (0: unknown)
  int width = 0, height = 0;
};

// The screen's current mode; false when RandR is missing.
bool currentScreenMode(::Display* display, int screen, ScreenMode& out);

// The mode of exactly width x height whose rate (0 counting as 60) equals the requested
// rate truncated to an int; false when there is none.
bool findScreenMode(::Display* display, int screen, int width, int height, double refresh,
                    ScreenMode& out);

// Switches the screen to mode and waits until this connection has seen the change, so
// DisplayWidth/DisplayHeight are fresh. False when the server refused.
bool switchScreenMode(::Display* display, int screen, const ScreenMode& mode);

// The rate to report for a mode: its rate, or 60 when it has none.
double reportedRate(const ScreenMode& mode);

}  // namespace Oculomata
