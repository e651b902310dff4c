#pragma once
// Text composed the long way, as a reference for what Canvas::text draws: HarfBuzz shapes
// one left-to-right line, FreeType renders each glyph, and coverage is blended over a
// snapshot at the rounded origins.
#include <string>
#include <vector>

#include "pixels.h"

namespace TextTest {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Rgba {
  double r, g, b, a;
};

class Reference {
public:
  Reference(const std::string& file, double pixelSize);
  ~Reference();
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  double ascent() const;
  double descent() const;
  double lineHeight() const;
  // The advance width of a shaped line, in pixels.
  double width(const std::string& utf8) const;
  // Blends the line over s with its pen starting at x and its baseline at y.
  void compose(CanvasTest::Snapshot& s, const std::string& utf8, double x, double y, Rgba c) const;

private:
  struct Shaped {
    unsigned glyph;
    int xAdvance, xOffset, yOffset;
  };
  std::vector<Shaped> shape(const std::string& utf8) const;
  void* library_;
  void* face_;
  void* font_;
};

// Pixels of a and b whose channels differ by more than tolerance; the first few described.
int differences(const CanvasTest::Snapshot& a, const CanvasTest::Snapshot& b, int tolerance, std::string& first);

}  // namespace TextTest
