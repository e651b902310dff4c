#pragma once
// How high-precision luminance reaches a display through 8-bit outputs: the codes that the
// canvas's output stage writes for each output mode, worked out on the CPU (the stage's
// GLSL pass writes the same bits; these are its reference).
//  - Pseudo-grey (bit-stealing, Tyler 1997): each grey base level n, and n with 1 added to
//    any of red, green and blue: 1786 distinct triplets on 8 bits, ordered by their
//    calibrated luminance; a luminance is shown as the triplet whose luminance is nearest.
//  - Mono++ (Bits++): a 16-bit code as red = high byte, green = low byte, blue = 0 or the
//    overlay index.
//  - Color++ (Bits++): 16 bits per channel on two output pixels, the high bytes on the
//    first (left) and the low bytes on the second.
// No OS, no GL.
#include <cstdint>
#include <vector>

#include "luminance/calibration.h"

namespace Oculomata {
namespace Encoders {

// An 8-bit output pixel.
struct Code {
  uint8_t r = 0;  // red, 0 to 255
  uint8_t g = 0;  // green, 0 to 255
  uint8_t b = 0;  // blue, 0 to 255
  // The same three values.
  bool operator==(const Code& o) const { return r == o.r && g == o.g && b == o.b; }
};

// One pseudo-grey level: its triplet and its luminance under the calibration.
struct Level {
  Code code;             // the triplet
  double luminance = 0;  // its luminance under the calibration
};

// The pseudo-grey levels under calibration, in strictly rising luminance (triplets whose
// luminance equals a dimmer one's are left out, so the table is monotonic).
std::vector<Level> pseudoGrayTable(const Calibration& calibration);
// The index of the level whose luminance is nearest to luminance (the dimmer one on a tie).
size_t nearestLevel(const std::vector<Level>& table, double luminance);

// A level in [0, 1] (clamped; NaN is 0) as a 16-bit code, rounded to the nearest.
uint16_t code16(double level);
// Mono++: the code's high byte in red, its low byte in green, overlay in blue.
Code monoPlusPlus(uint16_t code, uint8_t overlay = 0);
// Color++: the pixel pair of 16-bit red, green and blue codes.
void colorPlusPlus(uint16_t r, uint16_t g, uint16_t b, Code& first, Code& second);

}  // namespace Encoders
}  // namespace Oculomata
