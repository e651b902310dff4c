#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Rasterised glyphs of one font at one size, packed into alpha textures ("pages") of
// 512 x 512 with grey antialiasing. Each glyph is rasterised once; the pages keep a copy in
// memory so that a canvas opened anew gets them back. Main thread only; the GL parts run
// with the canvas's context current.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Oculomata {

class Canvas;
struct FontFace;

// Where one rasterised glyph lies in the atlas.
struct AtlasGlyph {
  // The atlas page (texture) that holds the bitmap.
  int page = 0;
  // The bitmap's width in pixels; 0 for glyphs that draw nothing.
  int width = 0;
  // The bitmap's height in pixels; 0 for glyphs that draw nothing.
  int height = 0;
  // The bitmap's offset right from the origin.
  int left = 0;
  // The bitmap's offset up from the origin.
  int top = 0;
  // Texture coordinate of the bitmap's left edge.
  float s0 = 0;
  // Texture coordinate of the bitmap's top edge.
  float t0 = 0;
  // Texture coordinate of the bitmap's right edge.
  float s1 = 0;
  // Texture coordinate of the bitmap's bottom edge.
  float t1 = 0;
};

// The rasterised glyphs of a font, packed into pages of alpha textures.
class GlyphAtlas {
public:
  // The side of a page, in pixels.
  static constexpr int kPageSize = 512;

  GlyphAtlas() = default;
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Makes the pages' textures current for canvas c: after c (re)opened, they are made again.
  void attach(const Canvas& c);
  // The glyph's place, rasterising and uploading it on first use (after attach). Throws
  // "FONT ERROR" when FreeType cannot load or render it; nothing is placed then.
  const AtlasGlyph& glyph(FontFace& face, int faceIndex, unsigned int glyphIndex);
  // The texture of a page (after attach).
  unsigned int texture(int page) const { return pages_[static_cast<size_t>(page)].texture; }
  // Pages in use.
  int pages() const { return static_cast<int>(pages_.size()); }
  // Deletes the textures when the canvas they were made for is the default one and open.
  void release();

private:
  struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    unsigned int texture = 0;
    int x = 1, y = 1, shelf = 0;  // where the next glyph goes, and the current shelf's height
  };
  void upload(Page& p) const;
  // A place of w x h on a page, a new page when none has room.
  int place(int w, int h, int& x, int& y);

  std::vector<Page> pages_;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  const Canvas* canvas_ = nullptr;
  uint64_t opened_ = 0;  // the canvas's open time when the textures were made
};

}  // namespace Oculomata
