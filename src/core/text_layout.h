#pragma once
// How a block of text is placed around the point it is drawn at.

namespace Oculomata {

struct TextLayout {
  // Where each line sits horizontally: starting at x, centred on x, or ending at x.
  enum Align { LEFT, CENTER, RIGHT };
  // What y is: the block's top, its middle, the first line's baseline, or the block's bottom.
  enum Anchor { TOP, MIDDLE, BASELINE, BOTTOM };
  Align align = LEFT;
  Anchor anchor = TOP;
  // Lines longer than this many pixels are broken (0: no wrapping): at a line-break
  // opportunity, or inside a word wider than the line. Each line as drawn, and so the box
  // Font::measure gives, is at most this wide unless it is a single cluster that is wider.
  // Spaces at the end of a wrapped line are not drawn, nor those that end a paragraph past
  // this width.
  double wrapWidth = 0;
  double lineSpacing = 1.0;  // distance between baselines, in lineHeight()s

  bool operator==(const TextLayout& o) const {
    return align == o.align && anchor == o.anchor && wrapWidth == o.wrapWidth && lineSpacing == o.lineSpacing;
  }
  bool operator!=(const TextLayout& o) const { return !(*this == o); }
};

}  // namespace Oculomata
