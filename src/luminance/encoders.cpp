// The output modes' codes on the CPU.
#include "luminance/encoders.h"

#include <algorithm>
#include <cmath>

namespace Oculomata {
namespace Encoders {

// Builds and searches the pseudo-grey table and splits 16-bit codes into 8-bit pixels.
// pseudoGrayTable sums the channels' calibrated rises for each triplet, sorts them and drops ties;
// nearestLevel relies on that rising order for its binary search. code16 makes the codes that
// monoPlusPlus and colorPlusPlus take apart.
std::vector<Level> pseudoGrayTable(const Calibration& c) {
  std::vector<Level> all;
  all.reserve(256 * 8);
  const double black = c.blackLuminance();
  for (int n = 0; n < 256; ++n)
    for (int bits = 0; bits < 8; ++bits) {
      const int r = n + (bits & 1), g = n + ((bits >> 1) & 1), b = n + ((bits >> 2) & 1);
      if (r > 255 || g > 255 || b > 255) continue;
      // Base levels 0 to 254 thus give 7 triplets each and 255 gives one: 1786.
      if (bits == 7) continue;  // that is base level n + 1
      Level l;
      l.code.r = static_cast<uint8_t>(r);
      l.code.g = static_cast<uint8_t>(g);
      l.code.b = static_cast<uint8_t>(b);
      // The channels add: each one's rise above its own black.
      l.luminance = black;
      const int v[3] = {r, g, b};
      for (Calibration::Channel ch : {Calibration::RED, Calibration::GREEN, Calibration::BLUE})
        l.luminance += c.luminance(v[ch] / 255.0, ch) - c.channelBlack(ch);
      all.push_back(l);
    }
  // Stable, so among equal luminances the triplet generated first is the one kept below.
  std::stable_sort(all.begin(), all.end(), [](const Level& a, const Level& b) { return a.luminance < b.luminance; });
  std::vector<Level> table;
  table.reserve(all.size());
  for (const Level& l : all)
    if (table.empty() || l.luminance > table.back().luminance) table.push_back(l);
  return table;
}

size_t nearestLevel(const std::vector<Level>& table, double luminance) {
  if (table.empty()) return 0;
  const auto it = std::lower_bound(table.begin(), table.end(), luminance,
                                   [](const Level& l, double x) { return l.luminance < x; });
  // Handles the ends first, so that hi - 1 and hi are both valid below.
  if (it == table.begin()) return 0;
  if (it == table.end()) return table.size() - 1;
  const size_t hi = static_cast<size_t>(it - table.begin());
  return luminance - table[hi - 1].luminance <= table[hi].luminance - luminance ? hi - 1 : hi;
}

uint16_t code16(double level) {
  // The negated test catches NaN too.
  if (!(level > 0)) return 0;
  if (level >= 1) return 65535;
  // Level 0.5 gives 32767.5, which rounds to 32768.
  return static_cast<uint16_t>(std::lround(level * 65535.0));
}

Code monoPlusPlus(uint16_t code, uint8_t overlay) {
  // Code 0x1234 becomes red 0x12 and green 0x34.
  Code c;
  c.r = static_cast<uint8_t>(code >> 8);
  c.g = static_cast<uint8_t>(code & 0xff);
  c.b = overlay;
  return c;
}

void colorPlusPlus(uint16_t r, uint16_t g, uint16_t b, Code& first, Code& second) {
  first.r = static_cast<uint8_t>(r >> 8);
  first.g = static_cast<uint8_t>(g >> 8);
  first.b = static_cast<uint8_t>(b >> 8);
  second.r = static_cast<uint8_t>(r & 0xff);
  second.g = static_cast<uint8_t>(g & 0xff);
  second.b = static_cast<uint8_t>(b & 0xff);
}

}  // namespace Encoders
}  // namespace Oculomata
