#pragma once
// TrueType and OpenType fonts at one pixel size, for text a participant reads: shaped with
// HarfBuzz, laid out by the Unicode bidirectional algorithm, with characters the font lacks
// taken from other installed fonts. Linux only. Main thread only.
// A character is shaped with at most 30 characters that join it (combining marks, joiners,
// variation selectors) after it; further ones are dropped, neither drawn nor measured.
#include <memory>
#include <string>
#include <vector>

#include "core/rectangle.h"
#include "core/text_layout.h"

namespace Oculomata {

class Canvas;
struct FontData;
struct ShapedGlyph;

class Font {
public:
  // A fontconfig pattern or a font file's path (.ttf, .otf, .ttc), at pixelSize pixels per
  // em. A pattern is one or more families, separated by commas, then properties: "DejaVu
  // Sans:bold", "Nothing,DejaVu Sans", "sans-serif:lang=zh-cn", ":bold". fontconfig chooses
  // the font, and its choice is taken when it is one of the families asked for, a face its
  // configuration puts in one's place as the same (a metric-compatible alias), or one it
  // prefers for a generic family asked for ("sans-serif", "serif", "monospace", "sans",
  // "mono"). Anything else is only fontconfig's last resort, and refused as "font not found"
  // with the family, style and file it would have given. Throws "FONT ERROR" for a font that
  // is not found, a file that is not a font, or a size that is not positive.
  Font(const std::string& nameOrPath, double pixelSize);
  // Frees the font, its glyph atlas and its cached layouts.
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;

  // Pixels from the baseline up to the top of the tallest glyphs.
  double ascent() const;
  // Pixels from the baseline down to the bottom of the lowest glyphs (positive).
  double descent() const;
  // Pixels from one baseline to the next at a line spacing of 1.
  double lineHeight() const;
  // The pixel-inclusive box that text(utf8) drawn at (0, 0) with this layout fills.
  // Throws "TEXT ERROR" for invalid UTF-8.
  Rectangle measure(const std::string& utf8, const TextLayout& layout = {}) const;
  // The pixel-inclusive box of the glyphs' bitmaps that text(utf8) drawn at (0, 0) with this
  // layout covers (origins rounded as drawn), empty (right < left) when no glyph has pixels.
  // Unlike measure(), which follows the advances and line heights, it takes in ink that
  // reaches past them (a 'j' leaning left, italics). Each distinct glyph is rasterised
  // once per call, without the atlas or GL. Throws "TEXT ERROR" for invalid UTF-8 and
  // "FONT ERROR" when a glyph cannot be rendered.
  Rectangle inkBox(const std::string& utf8, const TextLayout& layout = {}) const;
  // The file the font was loaded from.
  const std::string& file() const;
  // The pixel size it was made at.
  double pixelSize() const;

  // The glyphs of one line as laid out (visual order), for tests and tools: glyph index,
  // advance and offset in 1/64 pixel, and the file of the font that supplies the glyph.
  struct Glyph {
    // The glyph's index in its font file.
    unsigned int index;
    // The pen's advance after the glyph, in 1/64 pixel.
    int xAdvance;
    // The glyph's offset right from the pen, in 1/64 pixel.
    int xOffset;
    // The glyph's offset up from the pen, in 1/64 pixel.
    int yOffset;
    // The file of the font that supplies the glyph.
    std::string fontFile;
  };
  // The glyphs of each line of utf8 as laid out, in visual order.
  std::vector<std::vector<Glyph>> glyphs(const std::string& utf8, const TextLayout& layout = {}) const;
  // Pages of the glyph atlas in use (for tests and tools).
  int atlasPages() const;
  // Laid-out text is cached per string and layout, so that measuring and drawing it again
  // costs nothing: up to 512 strings (past that the cache starts afresh), and for each
  // string the kLayoutsPerString layouts used last (a layout used again is laid out anew).
  static constexpr int kLayoutsPerString = 16;
  // The layouts of utf8 held in the cache, the most recently used first (for tests and tools).
  std::vector<TextLayout> cachedLayouts(const std::string& utf8) const;

private:
  friend class Canvas;
  friend class TextDrawing;
  std::unique_ptr<FontData> data_;
};

}  // namespace Oculomata
