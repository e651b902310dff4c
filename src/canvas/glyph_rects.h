#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The bitmap font as filled rectangles: each glyph's set pixels merged into a few
// rectangles, so a whole string is drawn as one batch of quads that put exactly the
// pixels glBitmap would, at the current raster position. The renderers we run on flush
// a cache for every glBitmap string, which made text the dearest part of a frame.
// Main thread only, with the context current.

namespace Oculomata {
namespace GlyphRects {

// Rebuilds the rectangles of all 128 glyphs, rows glyph rows high (at most 7).
void build(int rows);

// Draws text at the current raster position and colour as glBitmap would with the
// bitmap font's lists (each glyph advancing its width + 1); nothing when the raster
// position is invalid. Changes matrices, viewport, colour, enables and the bound
// texture: the caller saves and restores them. The drawable is width x height pixels.
void drawText(const unsigned char* text, int width, int height);

}  // namespace GlyphRects
}  // namespace Oculomata
