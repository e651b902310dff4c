#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// One font file opened twice over: by FreeType for rasterising and by HarfBuzz for shaping,
// both at the same pixel size.
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace Oculomata {

// One face of a font file, opened for FreeType and HarfBuzz at one pixel size.
struct FontFace {
  // The font file.
  std::string file;
  // The face's index in the file (a .ttc holds several).
  int index = 0;
  // The face as FreeType opened it.
  FT_Face ft = nullptr;
  // The same face for HarfBuzz's shaping.
  hb_font_t* hb = nullptr;

  // Opens face index of file at pixelSize; throws "FONT ERROR" when it is not a usable font.
  FontFace(FT_Library library, const std::string& file, int index, double pixelSize);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // True when the font maps c to a glyph of its own.
  bool has(char32_t c) const { return FT_Get_Char_Index(ft, c) != 0; }
};

// How glyphs are loaded for rasterising: light (vertical-only) hinting, grey coverage.
constexpr int kGlyphLoadFlags = FT_LOAD_TARGET_LIGHT;

}  // namespace Oculomata
