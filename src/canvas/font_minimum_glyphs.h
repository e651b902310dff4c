#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The bitmap font's glyphs: 7 rows of each code, top row first, bit 7 the leftmost pixel
// (row 6 holds only descenders), and the width in pixels of each code.

namespace Oculomata {
namespace FontMinimum {

extern const unsigned char font_minimum_GEN[128 * 7];
extern const int font_minimum_proportion[128];

}  // namespace FontMinimum
}  // namespace Oculomata
