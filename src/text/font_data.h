#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// What a Font holds: the FreeType library and faces (its own first, fallbacks after), the
// fallback choice per character, cached layouts and the glyph atlas. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "text/font_face.h"
#include "text/glyph_atlas.h"
#include "text/laid_text.h"
#include "core/text_layout.h"

namespace Oculomata {

// What a Font holds: its faces, its fallbacks, its cached layouts and its glyph atlas.
struct FontData {
  // The FreeType library instance of this font.
  FT_Library library = nullptr;
  // The size asked for, in pixels.
  double pixelSize = 0;
  // The font's own face first, then the fallback faces opened so far.
  std::vector<std::unique_ptr<FontFace>> faces;
  FcPattern* pattern = nullptr;    // what the font was asked as, for fallback matching
  FcFontSet* fallbacks = nullptr;  // installed fonts, best match first; made on first need
  std::unordered_map<char32_t, int> faceFor;  // characters the font lacks: face to use

  // One cached layout, with its glyphs' places in the atlas and the vertices drawn.
  struct Cached {
    // The layout the string was laid out with.
    TextLayout layout;
    // The glyphs and their places.
    LaidText laid;
    std::vector<const AtlasGlyph*> atlas;  // filled on first drawing
    std::vector<float> vertices;           // 4 corners x (s, t, x, y) per glyph
  };
  // The layouts laid out so far, by string: at most Font::kLayoutsPerString each, the least
  // recently used first.
  std::unordered_map<std::string, std::vector<Cached>> cache;
  // The rasterised glyphs of every face of this font.
  GlyphAtlas atlas;

  ~FontData();
  // The face that draws c, with prev the face of the character before (-1 at the start).
  int faceFor_(char32_t c, int prev);
  // The cached layout of utf8, laid out now when missing; throws "TEXT ERROR" for bad UTF-8.
  // The reference lasts until the next call.
  Cached& laidOut(const std::string& utf8, const TextLayout& layout);
};

}  // namespace Oculomata
