// The glyph atlas as far as a font that is never drawn needs it: the fuzzing build lays text
// out without a canvas or GL, so the atlas has no pages and nothing to release.
#include "text/glyph_atlas.h"

namespace Oculomata {

GlyphAtlas::~GlyphAtlas() = default;
void GlyphAtlas::release() { canvas_ = nullptr; }

}  // namespace Oculomata
