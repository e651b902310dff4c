#pragma once
// The hardware gamma tables of an X screen's outputs through RandR 1.2 (CRTC gamma):
// reading them, loading one, and putting saved ones back. Any thread, on the connection
// it is given.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace Oculomata {

// One CRTC's table, 16-bit entries per channel.
struct CrtcGamma {
  unsigned long crtc = 0;
  std::vector<uint16_t> r, g, b;
};

// The tables of the screen's CRTCs that show something (a mode set), in RandR's order;
// empty without RandR 1.2 or without such a CRTC.
std::vector<CrtcGamma> readScreenGamma(::Display* display, int screen);
// Loads r, g and b into every showing CRTC of the screen whose table has their size. False
// when none took them.
bool loadScreenGamma(::Display* display, int screen, const std::vector<uint16_t>& r,
                     const std::vector<uint16_t>& g, const std::vector<uint16_t>& b);
// Puts saved tables back on their CRTCs (those still of the same size).
void restoreScreenGamma(::Display* display, const std::vector<CrtcGamma>& saved);

}  // namespace Oculomata
